#pragma once
// Widgets the Backup and Restore pages build alike: plain-text labels, the
// rounded content cards and their bold fixed-size buttons.

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

inline QLabel* plain_label(const QString& text, const char* object_name = nullptr) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    if (object_name) label->setObjectName(QLatin1String(object_name));
    return label;
}

// A frame with a vertical layout of `margin` on every side; `object_name` may be null.
inline QFrame* content_card(int margin, QVBoxLayout*& layout, const char* object_name = "ContentCard") {
    auto* card = new QFrame;
    if (object_name) card->setObjectName(QLatin1String(object_name));
    layout = new QVBoxLayout(card);
    layout->setContentsMargins(margin, margin, margin, margin);
    return card;
}

inline QPushButton* page_button(const QString& text, const char* object_name, int width) {
    auto* button = new QPushButton(text);
    button->setObjectName(QLatin1String(object_name));
    button->setFont(QFont(QStringLiteral("Segoe UI"), 10, QFont::Bold));
    button->setFixedSize(width, 40);
    return button;
}

}  // namespace quorvane
