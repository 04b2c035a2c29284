/*
 * Builds a modal card, fits its height to the message and fades it in. The constructor does all of
 * this in a fixed order: the widgets are built first, then the styled layout is measured, the
 * message is moved into a scroll area if it is too tall, and the fade starts last. The static
 * helpers create a box on the stack and block in exec() until the user closes it. The message type
 * affects only styling, not which buttons appear.
 */
#include "ui/message_box.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/styles/styles.h"

namespace quorvane {

AppMessageBox::AppMessageBox(const QString& title, const QString& message, const QString& msg_type, QWidget* parent,
                             bool scrollable, bool is_confirm)
    : QDialog(parent), msg_type_(msg_type) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    setStyleSheet(styles::transparent_bg());
    const int start_height = scrollable ? 300 : 180;
    resize(420, start_height);
    init_ui(title, message, scrollable, is_confirm);
    // A message that wraps to more lines than the start height holds makes the
    // box as tall as its layout needs at that width, but never taller than the
    // window it opens over: past that the message scrolls inside the card.
    ensurePolished();
    const int limit = height_limit();
    int wanted = start_height;
    // With a limit of 500, a message needing 150 keeps the start height of 180, one needing 260
    // gets 260, and one needing 700 gets 500 and scrolls.
    if (layout()->hasHeightForWidth()) wanted = std::max(start_height, layout()->totalHeightForWidth(420));
    // A box built as scrollable already has its label inside a scroll area, so it must not be
    // moved again.
    if (wanted > limit && !scrollable) put_message_in_scroll_area();
    setMaximumHeight(limit);
    resize(420, std::min(wanted, limit));
    animate_show();
}

// A parent window 600 high gives 560, and with no parent and no screen the fallback of 640 gives
// 600. The result never drops below 120, however low the window is.
int AppMessageBox::height_limit() const {
    // A little short of the full height, so the card's frame stays clear of the window's edges.
    constexpr int MARGIN = 40;
    // Measures the parent's top-level window, because the parent itself may be a small widget
    // inside it.
    if (const QWidget* owner = parentWidget()) return std::max(owner->window()->height() - MARGIN, 120);
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    return std::max((screen ? screen->availableGeometry().height() : 640) - MARGIN, 120);
}

// The label is reparented into the area's content widget and is deleted with it. The area is
// returned without a parent, so the caller must add it to a layout.
QScrollArea* AppMessageBox::scroll_area_for(QLabel* label) {
    auto* scroll = new QScrollArea;
    // Makes the content follow the area's width, so the label wraps to it.
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(styles::message_box_scroll_style());
    auto* content = new QWidget();
    auto* content_layout = new QVBoxLayout(content);
    content_layout->setContentsMargins(0, 0, 0, 0);
    content_layout->addWidget(label);
    // Keeps a message shorter than the area at its top.
    content_layout->addStretch();
    scroll->setWidget(content);
    return scroll;
}

// Valid only after init_ui has run with `scrollable` false: the label's parent is then the frame,
// whose layout is the QVBoxLayout that the unchecked cast relies on.
void AppMessageBox::put_message_in_scroll_area() {
    auto* card = static_cast<QBoxLayout*>(message_label_->parentWidget()->layout());
    // Read before the removal, so that the area takes the label's exact place between the rule and
    // the buttons.
    const int index = card->indexOf(message_label_);
    card->removeWidget(message_label_);
    // The area takes the card's spare height, so OK stays right under it.
    card->insertWidget(index, scroll_area_for(message_label_), 1);
}

QString AppMessageBox::frame_style() const { return styles::message_box_frame_style(is_success()); }

// Reads msg_type_ through is_success(), so that field must be set before this runs; the
// constructor's initialiser list sees to it.
void AppMessageBox::init_ui(const QString& title, const QString& message, bool scrollable, bool is_confirm) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* frame = new QFrame(this);
    frame->setObjectName("DialogFrame");
    frame->setStyleSheet(frame_style());
    outer->addWidget(frame);

    auto* card = new QVBoxLayout(frame);
    card->setContentsMargins(25, 20, 25, 20);
    card->setSpacing(12);

    // Titles and messages often carry outside text (backend errors, paths): never markup.
    title_label_ = new QLabel(title, frame);
    title_label_->setTextFormat(Qt::PlainText);
    title_label_->setWordWrap(false);
    QFont title_font("Segoe UI", 14);
    title_font.setBold(true);
    title_label_->setFont(title_font);
    title_label_->setStyleSheet(styles::message_box_title_style());
    card->addWidget(title_label_);

    auto* rule = new QFrame(frame);
    rule->setFrameShape(QFrame::HLine);
    rule->setFixedHeight(2);
    rule->setStyleSheet(styles::message_box_rule_style(is_success()));
    card->addWidget(rule);
    card->addSpacing(10);

    // Created without a parent, because the branch below decides whether it belongs to the scroll
    // area or to the frame.
    message_label_ = new QLabel(message);
    message_label_->setTextFormat(Qt::PlainText);
    message_label_->setWordWrap(true);
    message_label_->setFont(QFont("Segoe UI", 11));
    message_label_->setStyleSheet(styles::message_box_text_style());
    if (scrollable) {
        card->addWidget(scroll_area_for(message_label_));
    } else {
        message_label_->setParent(frame);
        card->addWidget(message_label_);
    }
    card->addStretch();

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    // Without is_confirm there is no Cancel button and cancel_button() returns null.
    if (is_confirm) {
        cancel_button_ = new QPushButton(QStringLiteral("Cancel"), frame);
        cancel_button_->setMinimumHeight(36);
        cancel_button_->setStyleSheet(styles::message_box_cancel_style());
        connect(cancel_button_, &QPushButton::clicked, this, &QDialog::reject);
        buttons->addWidget(cancel_button_);
        buttons->addSpacing(10);
    }
    ok_button_ = new QPushButton(QStringLiteral("OK"), frame);
    ok_button_->setMinimumHeight(36);
    ok_button_->setStyleSheet(styles::message_box_ok_style());
    connect(ok_button_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(ok_button_);
    card->addLayout(buttons);
}

void AppMessageBox::animate_show() {
    // Set before the box is shown, so it does not flash at full opacity before the animation's
    // first step.
    setWindowOpacity(0.0);
    fade_anim_ = new QPropertyAnimation(this, "windowOpacity", this);
    fade_anim_->setDuration(250);
    fade_anim_->setStartValue(0.0);
    fade_anim_->setEndValue(1.0);
    fade_anim_->setEasingCurve(QEasingCurve::OutCubic);
    fade_anim_->start();
}

void AppMessageBox::success(const QString& title, const QString& message, QWidget* parent) {
    AppMessageBox box(title, message, SUCCESS, parent);
    box.exec();
}

void AppMessageBox::error(const QString& title, const QString& message, QWidget* parent) {
    AppMessageBox box(title, message, ERROR, parent);
    box.exec();
}

// Cancel and Escape both reject the dialog, so either gives false. The box uses the ERROR type and
// therefore has the same look as an error.
bool AppMessageBox::ask_confirm(const QString& title, const QString& message, QWidget* parent) {
    AppMessageBox box(title, message, ERROR, parent, false, true);
    return box.exec() == QDialog::Accepted;
}

}  // namespace quorvane
