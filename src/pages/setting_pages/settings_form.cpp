#include "pages/setting_pages/settings_form.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/styles/styles.h"
#include "ui/widget_kit.h"

namespace quorvane::settings_form {

QVBoxLayout* header(const QString& title, const QString& description) {
    auto* block = new QVBoxLayout;
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(4);
    block->addWidget(
        kit::plain_label(title, {.name = "SettingsTitle", .font = QFont(QStringLiteral("Segoe UI"), 16, QFont::Bold)}));
    block->addWidget(kit::plain_label(
        description,
        {.name = "SettingsDescription", .font = QFont(QStringLiteral("Segoe UI"), 10), .word_wrap = true}));
    return block;
}

QFrame* divider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // Painted as a 1-px fill by the tab's sheet: under a style sheet the
    // sunken shadow would draw in light tones.
    line->setObjectName(QStringLiteral("SettingsDivider"));
    line->setFixedHeight(1);
    return line;
}

QFrame* section_card(const QString& title, QLayout* content, int title_height) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("SectionCard"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* title_label = new QLabel(title);
    title_label->setObjectName(QStringLiteral("SectionTitle"));
    if (title_height > 0) title_label->setFixedHeight(title_height);
    content->setContentsMargins(20, 10, 20, 10);
    layout->addWidget(title_label);
    layout->addLayout(content);
    return card;
}

QPushButton* footer_button(const QString& text, bool bold) {
    auto* button = new QPushButton(text);
    button->setMinimumSize(112, 34);
    QFont font(QStringLiteral("Segoe UI"), 9);
    font.setBold(bold);
    button->setFont(font);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(styles::push_btn_style());
    return button;
}

}  // namespace quorvane::settings_form
