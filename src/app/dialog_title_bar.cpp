/*
 * Lays out a 40-pixel strip with the caption at the left and the inherited close button at the
 * right, which set_mandatory shows or hides, also after construction.
 */
#include "app/dialog_title_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace quorvane {

DialogTitleBar::DialogTitleBar(QWidget* dialog, const QString& title_text, bool is_mandatory)
    : DragStrip(dialog, dialog) {
    setObjectName("TitleBar");
    setFixedHeight(40);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(15, 0, 10, 0);
    row->setSpacing(8);

    title = new QLabel(title_text, this);
    title->setObjectName("TitleLabel");
    // Markup in a caption is shown as typed, not rendered.
    title->setTextFormat(Qt::PlainText);
    QFont font("Segoe UI", 10);
    font.setBold(true);
    title->setFont(font);
    row->addWidget(title);
    row->addStretch(1);

    close_btn = add_close_button(row);
    // Must follow add_close_button, since it uses close_btn.
    set_mandatory(is_mandatory);
}

void DialogTitleBar::set_mandatory(bool is_mandatory) {
    close_btn->setEnabled(!is_mandatory);
    close_btn->setVisible(!is_mandatory);
}

}  // namespace quorvane
