#include "ui/spinning_loader.h"

#include <QPainter>
#include <QVariantAnimation>

namespace quorvane {

namespace {
constexpr double kStroke = 3.0;
}

SpinningLoader::SpinningLoader(QWidget* parent, int size, QColor color) : QWidget(parent), color_(color) {
    setFixedSize(size, size);
    rotation_ = new QVariantAnimation(this);
    rotation_->setStartValue(0);
    rotation_->setEndValue(360);
    rotation_->setDuration(1000);
    rotation_->setEasingCurve(QEasingCurve::Linear);
    rotation_->setLoopCount(-1);
    connect(rotation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        angle_ = value.toInt();
        update();
    });
}

void SpinningLoader::start() {
    if (rotation_->state() == QAbstractAnimation::Running) {
        return;
    }
    angle_ = 0;
    rotation_->start();
}

void SpinningLoader::stop() { rotation_->stop(); }

bool SpinningLoader::is_running() const { return rotation_->state() == QAbstractAnimation::Running; }

void SpinningLoader::set_opacity(int alpha) {
    color_.setAlpha(qBound(0, alpha, 255));
    update();
}

void SpinningLoader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF rect = QRectF(this->rect()).adjusted(kStroke / 2, kStroke / 2, -kStroke / 2, -kStroke / 2);

    QColor track = color_;
    track.setAlpha(color_.alpha() / 5);
    painter.setPen(QPen(track, kStroke));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(rect);

    QPen arc(color_, kStroke);
    arc.setCapStyle(Qt::RoundCap);
    painter.setPen(arc);
    painter.drawArc(rect, -angle_ * 16, 270 * 16);
}

}  // namespace quorvane
