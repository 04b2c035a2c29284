#pragma once
// Shared by the screenshot programs: parts of a page that a user would see out
// of place. A part of the page that reaches outside it, two texts that lie on
// each other, and a check row of a tree that shows more than its one box. Each
// finding is one line of text; the programs print them as "layout <finding>".

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/window_shot.h"
#include "ui/text_area.h"

namespace quorvane::test {

namespace layout_detail {

// One line: the class, the object name and the text, its line breaks shown as " / ".
inline std::string describe(const QWidget* w) {
    std::string name = w->metaObject()->className();
    if (!w->objectName().isEmpty()) name += "#" + w->objectName().toStdString();
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(w)) text = label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) text = button->text();
    if (!text.isEmpty()) name += " \"" + text.replace(QLatin1Char('\n'), QStringLiteral(" / ")).toStdString() + "\"";
    return name;
}

inline std::string text_of(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

inline QRect in_root(const QWidget* w, const QRect& local, const QWidget* root) {
    return QRect(w->mapTo(root, local.topLeft()), local.size());
}

// What of `local` (in w's coordinates) the ancestors of w below `root` leave
// visible, in root's coordinates: a scroll area's content reaches past its
// viewport but is cut there.
inline QRect clipped(const QWidget* w, const QRect& local, const QWidget* root) {
    QRect shown = in_root(w, local, root);
    for (const QWidget* a = w->parentWidget(); a && a != root; a = a->parentWidget())
        shown &= QRect(a->mapTo(root, QPoint(0, 0)), a->size());
    return shown;
}

inline bool shown_in(const QWidget* w, const QWidget* root) {
    return w->isVisibleTo(root) && w->window() == root->window() && w->width() > 0 && w->height() > 0;
}

inline bool related(const QWidget* a, const QWidget* b) { return a->isAncestorOf(b) || b->isAncestorOf(a); }

}  // namespace layout_detail

// Every shown part below `page` that reaches outside the page's rectangle, and
// the page itself when what holds it cuts it (its content asks for more room
// than the window gives it).
inline std::vector<std::string> parts_outside(const QWidget* page) {
    using namespace layout_detail;
    std::vector<std::string> found;
    const QWidget* window = page->window();
    if (page != window) {
        const QRect whole = in_root(page, page->rect(), window);
        const QRect shown = clipped(page, page->rect(), window) & window->rect();
        if (shown != whole)
            found.push_back(describe(page) + " at " + text_of(whole) + " is shown only at " + text_of(shown));
    }
    for (const QWidget* w : page->findChildren<QWidget*>()) {
        if (!shown_in(w, page)) continue;
        const QRect shown = clipped(w, w->rect(), page);
        if (shown.isEmpty() || page->rect().contains(shown)) continue;
        found.push_back(describe(w) + " at " + text_of(shown) + " lies outside its page " + text_of(page->rect()));
    }
    return found;
}

namespace layout_detail {

struct Text {
    const QWidget* widget;
    QRect rect;  // in the window's coordinates
};

inline std::vector<Text> texts_below(const QWidget* root) {
    const QWidget* window = root->window();
    std::vector<Text> texts;
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        if (!shown_in(w, window)) continue;
        const QRect local = text_area(w);
        if (local.isEmpty()) continue;
        const QRect shown = clipped(w, local, window) & window->rect();
        if (!shown.isEmpty()) texts.push_back({w, shown});
    }
    return texts;
}

inline std::string lying_on(const Text& a, const Text& b) {
    return describe(a.widget) + " and " + describe(b.widget) + " lie on each other at " + text_of(a.rect & b.rect);
}

}  // namespace layout_detail

// Every pair of shown texts below `root` that lie on each other.
inline std::vector<std::string> overlapping_texts(const QWidget* root) {
    using namespace layout_detail;
    const std::vector<Text> texts = texts_below(root);
    std::vector<std::string> found;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            if (related(texts[i].widget, texts[j].widget) || !texts[i].rect.intersects(texts[j].rect)) continue;
            found.push_back(lying_on(texts[i], texts[j]));
        }
    }
    return found;
}

// Every shown text of `layer` (a see-through layer over the window, such as the
// busy overlay) that lies on a shown text of `page`.
inline std::vector<std::string> texts_on_texts(const QWidget* layer, const QWidget* page) {
    using namespace layout_detail;
    std::vector<std::string> found;
    if (!layer->isVisible()) return found;
    for (const Text& over : texts_below(layer))
        for (const Text& under : texts_below(page))
            if (over.rect.intersects(under.rect)) found.push_back(lying_on(over, under));
    return found;
}

namespace layout_detail {

// The view's and the delegate's own way of describing an item to the style.
struct ViewPeek : QAbstractItemView {
    using QAbstractItemView::initViewItemOption;
};
struct DelegatePeek : QStyledItemDelegate {
    using QStyledItemDelegate::initStyleOption;
};

inline int colour_distance(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// The colour most of the rectangle shows.
inline QRgb ground_of(const QImage& shot, const QRect& rect) {
    QHash<QRgb, int> counts;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) ++counts[shot.pixel(x, y)];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) most = it.value(), best = it.key();
    return best;
}

inline int marks_in(const QImage& shot, const QRect& rect, QRgb ground) {
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) n += colour_distance(shot.pixel(x, y), ground) > 60;
    return n;
}

}  // namespace layout_detail

// Every shown check row of a tree below `root` whose box is not the one thing
// drawn in front of its picture: the style's place for the box must show it,
// and from the row's start up to the picture (or the text) nothing else may be
// drawn. `shot` is a grab of root's whole window.
inline std::vector<std::string> check_rows_with_extra_boxes(const QImage& shot, const QWidget* root) {
    using namespace layout_detail;
    const QWidget* window = root->window();
    std::vector<std::string> found;
    for (const QTreeWidget* tree : root->findChildren<QTreeWidget*>()) {
        if (!shown_in(tree, window)) continue;
        const QWidget* port = tree->viewport();
        auto* delegate = qobject_cast<QStyledItemDelegate*>(tree->itemDelegate());
        if (!delegate) continue;
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it) {
            QTreeWidgetItem* item = *it;
            if (!(item->flags() & Qt::ItemIsUserCheckable) || !item->data(0, Qt::CheckStateRole).isValid()) continue;
            const QRect row = tree->visualItemRect(item);
            if (row.isEmpty() || !port->rect().contains(row)) continue;  // folded away or scrolled partly out
            QStyleOptionViewItem option;
            (const_cast<QTreeWidget*>(tree)->*(&ViewPeek::initViewItemOption))(&option);
            option.rect = row;
            (delegate->*(&DelegatePeek::initStyleOption))(&option, tree->indexFromItem(item));
            const QStyle* style = tree->style();
            const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree);
            QRect next = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, tree);
            if (next.isEmpty() || option.icon.isNull())
                next = style->subElementRect(QStyle::SE_ItemViewItemText, &option, tree);
            const QRect row_in_shot = in_root(port, row, window);
            const QRgb ground = ground_of(shot, row_in_shot);
            const auto strip = [&](int left, int right) {
                return in_root(port, QRect(QPoint(left, row.top()), QPoint(right, row.bottom())), window);
            };
            const std::string where = " in the row \"" + item->text(0).toStdString() + "\"";
            if (marks_in(shot, in_root(port, box, window), ground) == 0) found.push_back("no box" + where);
            const int before = box.left() > row.left() ? marks_in(shot, strip(row.left(), box.left() - 1), ground) : 0;
            const int between =
                next.left() > box.right() + 1 ? marks_in(shot, strip(box.right() + 1, next.left() - 1), ground) : 0;
            if (before + between > 0)
                found.push_back(std::to_string(before + between) + " pixels drawn beside the box" + where);
        }
    }
    return found;
}

// Prints every finding of the checks on `page` (a page, or a card over the
// window) as "layout <finding>"; `shot` is a grab of the window that holds it,
// and `layer`, when given, a see-through layer whose texts must keep off the page's.
inline void print_layout_faults(const QWidget* page, const QImage& shot, const QWidget* layer = nullptr) {
    std::vector<std::string> all = parts_outside(page);
    for (auto& line : overlapping_texts(page)) all.push_back(std::move(line));
    for (auto& line : check_rows_with_extra_boxes(shot, page)) all.push_back(std::move(line));
    if (layer)
        for (auto& line : texts_on_texts(layer, page)) all.push_back(std::move(line));
    for (const auto& line : all) std::printf("layout %s\n", line.c_str());
}

// Grabs the window once, saves the grab and prints the layout findings on `page`.
inline bool save_and_check_grab(QWidget& window, const QWidget* page, const char* png_path,
                                const QWidget* layer = nullptr) {
    const QImage shot = grab_window(window);
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(png_path), "png")) {
        std::fprintf(stderr, "cannot grab or save the window\n");
        return false;
    }
    print_layout_faults(page, shot, layer);
    return true;
}

}  // namespace quorvane::test
