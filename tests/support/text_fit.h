#pragma once
// Finds texts that do not fit: labels and check boxes whose whole text their own
// size, or what their ancestors leave visible of them, cannot show.

#include <QCheckBox>
#include <QLabel>
#include <QWidget>

#include <string>
#include <vector>

namespace quorvane::test {

// What of the widget its ancestors up to `root` leave visible.
inline QRect shown_part(const QWidget* widget, const QWidget* root) {
    QRect shown(widget->mapTo(root, QPoint(0, 0)), widget->size());
    for (const QWidget* w = widget->parentWidget(); w && w != root; w = w->parentWidget())
        shown &= QRect(w->mapTo(root, QPoint(0, 0)), w->size());
    return shown & root->rect();
}

// Every visible text label below `root` (and check box, when asked) whose text
// does not fit: a wrapped label needs the height its text takes at its width,
// any other text its size hint, and either needs that much of it left visible
// by its ancestors.
inline std::vector<std::string> cut_labels(const QWidget* root, bool with_check_boxes = false) {
    std::vector<std::string> cut;
    const auto check = [&](const QWidget* widget, const QString& text, QSize need) {
        // A dialog parented to `root` is a window of its own, checked on its own.
        if (!widget->isVisibleTo(root) || widget->window() != root->window() || text.isEmpty()) return;
        const QRect shown = shown_part(widget, root);
        if (widget->height() < need.height() || shown.height() < need.height() || widget->width() < need.width() ||
            shown.width() < need.width()) {
            cut.push_back(text.toStdString() + ": " + std::to_string(widget->width()) + "x" +
                          std::to_string(widget->height()) + ", shown " + std::to_string(shown.width()) + "x" +
                          std::to_string(shown.height()) + ", needs " + std::to_string(need.width()) + "x" +
                          std::to_string(need.height()));
        }
    };
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        check(label, label->text(),
              label->wordWrap() ? QSize(label->width(), label->heightForWidth(label->width())) : label->sizeHint());
    }
    if (with_check_boxes) {
        for (const QCheckBox* box : root->findChildren<QCheckBox*>()) check(box, box->text(), box->sizeHint());
    }
    return cut;
}

inline std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) out += "\n  " + item;
    return out;
}

}  // namespace quorvane::test
