/*
 * Fills a caller's dialog with a title bar, a picture beside a heading, and a row with two
 * buttons. It connects no signals: the caller gets the three buttons back to wire up, and a layout
 * to which it can add its own text under the heading. The widgets are created without parents and
 * pass to the dialog through the layouts, so the returned pointers are valid only while the dialog
 * lives and must not be deleted separately.
 */
#include "ui/notice_dialog.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/assets.h"
#include "core/qt_text.h"
#include "ui/picture_cache.h"
#include "ui/styles/styles.h"

namespace quorvane::ui {

namespace {

// Style sheets select a widget by its object name with #name, so renaming a frame can cost it its
// look.
QFrame* named_frame(const char* name) {
    auto* frame = new QFrame;
    frame->setObjectName(QLatin1String(name));
    return frame;
}

// The label keeps its fixed square even when no picture is found, so the layout around it does not
// shift.
QLabel* picture_label(std::string_view path, int side) {
    auto* label = new QLabel;
    label->setFixedSize(side, side);
    label->setAlignment(Qt::AlignCenter);
    const QImage picture = take_picture({to_qstring(path), QSize(side, side)});
    if (!picture.isNull()) label->setPixmap(QPixmap::fromImage(picture));
    return label;
}

// `width` wide, or as wide as its text needs under the sheet's type where that is more.
QPushButton* button(const QString& text, const char* name, int width) {
    auto* btn = new QPushButton(text);
    btn->setObjectName(QLatin1String(name));
    btn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A minimum, not a fixed width: under the Fixed policy the layout uses the size hint where it
    // is larger, so a width of 117 with text needing 140 gives 140.
    btn->setMinimumWidth(width);
    btn->setFixedHeight(36);
    btn->resize(width, 36);
    return btn;
}

}  // namespace

// The dialog must not have a layout yet, since Qt does not replace an existing one; call this once
// per dialog.
NoticeDialogParts build_notice_dialog(QDialog& dialog, const NoticeDialogTexts& texts, const NoticeDialogLook& look) {
    NoticeDialogParts parts;
    dialog.setAttribute(Qt::WA_TranslucentBackground);
    dialog.setStyleSheet(styles::notice_dialog_style());

    auto* outer = new QVBoxLayout(&dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    QFrame* container = named_frame("container");
    outer->addWidget(container);
    auto* column = new QVBoxLayout(container);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QFrame* title_bar = named_frame("titleBar");
    title_bar->setFixedHeight(45);
    auto* title_row = new QHBoxLayout(title_bar);
    title_row->setContentsMargins(17, 0, 12, 0);
    title_row->setSpacing(8);
    title_row->addWidget(picture_label(assets::APP_ICON_PNG, 20));
    auto* title = new QLabel(texts.title);
    title->setObjectName(QStringLiteral("windowTitle"));
    // Shows any markup in the title as typed.
    title->setTextFormat(Qt::PlainText);
    title_row->addWidget(title);
    title_row->addStretch(1);
    parts.close_btn = new QPushButton(QStringLiteral("\u2715"));
    parts.close_btn->setObjectName(QStringLiteral("iconBtn"));
    parts.close_btn->setFixedSize(40, 22);
    // Push buttons in a dialog are auto-default unless told otherwise; without this, Enter could
    // press the close button while it has focus.
    parts.close_btn->setAutoDefault(false);
    title_row->addWidget(parts.close_btn);
    column->addWidget(title_bar);

    QFrame* separator = named_frame("separator");
    separator->setFixedHeight(1);
    column->addWidget(separator);

    QFrame* content = named_frame("content");
    auto* content_row = new QHBoxLayout(content);
    content_row->setContentsMargins(16, 15, 16, 10);
    content_row->setSpacing(0);
    QFrame* icon_panel = named_frame("iconPanel");
    icon_panel->setFixedWidth(look.picture_panel_width);
    auto* icon_column = new QVBoxLayout(icon_panel);
    icon_column->setContentsMargins(0, 0, 0, 0);
    icon_column->setAlignment(Qt::AlignCenter);
    icon_column->addWidget(picture_label(assets::POPUP_INFO, 60), 0, look.picture_alignment);
    content_row->addWidget(icon_panel);
    auto* text_area = new QFrame;
    parts.texts = new QVBoxLayout(text_area);
    parts.texts->setContentsMargins(15, 7, 5, 0);
    parts.texts->setSpacing(12);
    auto* heading = new QLabel(texts.heading);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setWordWrap(true);
    parts.texts->addWidget(heading);
    content_row->addWidget(text_area, 1);
    // The only row that stretches. The others take 45 + 1 + 68 = 114 pixels, so a dialog 300 high
    // leaves 186 for the content.
    column->addWidget(content, 1);

    QFrame* button_area = named_frame("buttonArea");
    button_area->setFixedHeight(68);
    auto* button_row = new QHBoxLayout(button_area);
    button_row->setContentsMargins(16, 8, 16, 17);
    button_row->setSpacing(0);
    parts.decline_btn = button(texts.decline, "declineButton", 117);
    // When this is on, Enter declines while the decline button has focus; the accept button is the
    // dialog's default otherwise.
    parts.decline_btn->setAutoDefault(look.decline_auto_default);
    parts.accept_btn = button(texts.accept, "acceptButton", 125);
    parts.accept_btn->setDefault(true);
    button_row->addWidget(parts.decline_btn);
    // Pushes the two buttons to opposite ends of the row.
    button_row->addStretch(1);
    button_row->addWidget(parts.accept_btn);
    column->addWidget(button_area);
    return parts;
}

}  // namespace quorvane::ui
