#include "pages/setting_pages/toggle_switch.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/palette.h"

namespace quorvane {

ToggleSwitch::ToggleSwitch(QWidget* parent) : QCheckBox(parent) {
    setFixedSize(WIDTH, HEIGHT);
    setCursor(Qt::PointingHandCursor);
    animation_ = new QPropertyAnimation(this, "offset", this);
    animation_->setDuration(SLIDE_MS);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(this, &QCheckBox::stateChanged, this, &ToggleSwitch::animate);
}

void ToggleSwitch::setOffset(int offset) {
    offset_ = offset;
    update();
}

void ToggleSwitch::animate() {
    animation_->stop();
    animation_->setStartValue(offset_);
    animation_->setEndValue(isChecked() ? ON_OFFSET : OFF_OFFSET);
    animation_->start();
}

void ToggleSwitch::mousePressEvent(QMouseEvent* event) {
    // Flipped at the press; the button never goes down, so its release does nothing.
    if (event->button() == Qt::LeftButton) setChecked(!isChecked());
    event->accept();
}

void ToggleSwitch::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush((isChecked() ? palette::accent : palette::toggle_off).color());
    painter.drawRoundedRect(QRect(0, 0, WIDTH, HEIGHT), HEIGHT / 2, HEIGHT / 2);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRect(offset_, MARGIN, CIRCLE, CIRCLE));
}

}  // namespace quorvane
