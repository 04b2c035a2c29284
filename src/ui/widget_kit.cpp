/*
 * Builds the labels and buttons that pages share; the other label makers go through plain_label(),
 * so their texts are not read as markup either. New widgets come back without a parent, so they
 * belong to the caller until a layout or parent takes them.
 */
#include "ui/widget_kit.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace quorvane::kit {

QLabel* plain_label(const QString& text, const LabelLook& look) {
    auto* label = new QLabel(text);
    // QLabel by default guesses whether a text is markup, and "<b>x</b>" would show as a bold x.
    label->setTextFormat(Qt::PlainText);
    if (look.name) label->setObjectName(QLatin1String(look.name));
    if (look.alignment) label->setAlignment(look.alignment);
    if (look.font) label->setFont(*look.font);
    if (look.word_wrap) label->setWordWrap(true);
    if (!look.sheet.isEmpty()) label->setStyleSheet(look.sheet);
    return label;
}

QLabel* centred_label(const QString& text, const QString& sheet) {
    return plain_label(text, {.sheet = sheet, .alignment = Qt::AlignCenter});
}

void add_page_heading(QBoxLayout* layout, const QString& title, const QString& subtitle) {
    layout->addWidget(plain_label(title, {.name = "PageTitle"}));
    if (!subtitle.isEmpty()) layout->addWidget(plain_label(subtitle, {.name = "PageSubtitle"}));
}

QPushButton* page_button(const QString& text, const char* object_name, int width) {
    auto* button = new QPushButton(text);
    button->setObjectName(QLatin1String(object_name));
    button->setFont(QFont(QStringLiteral("Segoe UI"), 10, QFont::Bold));
    button->setFixedSize(width, 40);
    return button;
}

}  // namespace quorvane::kit
