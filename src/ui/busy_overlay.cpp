#include "ui/busy_overlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>

#include "ui/spinning_loader.h"
#include "ui/text_area.h"
#include "ui/styles/styles.h"

namespace quorvane {

BusyOverlay::BusyOverlay(QWidget* parent, const QString& text) : QWidget(parent), base_text_(text) {
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(styles::busy_overlay_style());
    setFocusPolicy(Qt::NoFocus);

    container_ = new QWidget(this);
    container_->setStyleSheet(styles::transparent_bg());
    auto* layout = new QHBoxLayout(container_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->setAlignment(Qt::AlignCenter);
    spinner_ = new SpinningLoader(container_, 20);
    label_ = new QLabel(container_);
    label_->setTextFormat(Qt::PlainText);
    layout->addWidget(spinner_, 0, Qt::AlignVCenter);
    layout->addWidget(label_, 0, Qt::AlignVCenter);

    pulse_ = new QVariantAnimation(this);
    pulse_->setStartValue(80);
    pulse_->setEndValue(255);
    pulse_->setDuration(1000);
    pulse_->setEasingCurve(QEasingCurve::Linear);
    connect(pulse_, &QVariantAnimation::valueChanged, this, &BusyOverlay::on_pulse);
    connect(pulse_, &QVariantAnimation::finished, this, &BusyOverlay::on_pulse_finished);

    dots_timer_ = new QTimer(this);
    dots_timer_->setInterval(500);
    connect(dots_timer_, &QTimer::timeout, this, &BusyOverlay::on_dots_tick);

    if (parent != nullptr) {
        setGeometry(parent->rect());
        raise();
    }
    hide();
}

void BusyOverlay::show_overlay(const Position& pos) {
    if (const auto* marker = std::get_if<QString>(&pos); marker != nullptr && *marker == CENTER_Y_MINUS_20) {
        custom_pos_ = *marker;
    } else if (const auto* point = std::get_if<QPoint>(&pos)) {
        custom_pos_ = *point;
    } else {
        custom_pos_ = std::monostate{};
    }
    refresh_label();
    update_container_position();
    show();
    raise();
    spinner_->start();
    pulse_->setDirection(QAbstractAnimation::Forward);
    if (pulse_->state() != QAbstractAnimation::Running) {
        pulse_->start();
        // The animation reports no change when its start value is already current.
        on_pulse(pulse_->currentValue());
    }
    dots_timer_->start();
}

void BusyOverlay::hide_overlay() {
    spinner_->stop();
    pulse_->stop();
    dots_timer_->stop();
    hide();
}

void BusyOverlay::set_text(const QString& text) {
    base_text_ = text;
    update_container_position();
}

std::vector<QRect> BusyOverlay::texts_beneath() const {
    std::vector<QRect> texts;
    QWidget* host = parentWidget();
    if (host == nullptr) return texts;
    for (const QWidget* w : host->findChildren<QWidget*>()) {
        if (w == this || isAncestorOf(w) || !w->isVisible() || w->window() != window()) continue;
        QRect shown = text_area(w);
        if (shown.isEmpty()) continue;
        shown.moveTopLeft(w->mapTo(host, shown.topLeft()));
        // What a scroll area or a card cuts off is not shown.
        for (const QWidget* a = w->parentWidget(); a != nullptr && a != host; a = a->parentWidget())
            shown &= QRect(a->mapTo(host, QPoint(0, 0)), a->size());
        if (!shown.isEmpty()) texts.push_back(shown.translated(-pos()));
    }
    return texts;
}

int BusyOverlay::clear_of_texts(int x, int y) const {
    // Room for the widest label (three dots) and a little air around the text.
    constexpr int AIR = 4;
    const QSize room(container_->width() + label_->fontMetrics().horizontalAdvance(QStringLiteral("..")) + 2 * AIR,
                     container_->height() + 2 * AIR);
    const std::vector<QRect> texts = texts_beneath();
    const auto free_at = [&](int top) {
        const QRect place(QPoint(x - AIR, top - AIR), room);
        return std::none_of(texts.begin(), texts.end(), [&](const QRect& t) { return t.intersects(place); });
    };
    const int lowest = height() - container_->height();
    for (int step = 0; step <= height(); ++step) {
        if (y - step >= 0 && free_at(y - step)) return y - step;
        if (y + step <= lowest && free_at(y + step)) return y + step;
    }
    return y;
}

void BusyOverlay::update_container_position() {
    container_->adjustSize();
    const int cx = (width() - container_->width()) / 2;
    const int cy = (height() - container_->height()) / 2;
    if (std::holds_alternative<QString>(custom_pos_)) {
        // The window's place for it, moved up or down as little as keeps it off the texts beneath.
        container_->move(cx, clear_of_texts(cx, cy - 20));
    } else if (const auto* point = std::get_if<QPoint>(&custom_pos_)) {
        container_->move(*point);
    } else {
        container_->move(cx, cy);
    }
}

void BusyOverlay::resizeEvent(QResizeEvent* event) {
    if (parentWidget() != nullptr) {
        // Keep covering the parent whatever size is asked for.
        const QRect whole = parentWidget()->rect();
        if (geometry() != whole) {
            setGeometry(whole);
        }
    }
    update_container_position();
    QWidget::resizeEvent(event);
}

void BusyOverlay::refresh_label() {
    label_->setText(base_text_ + QLatin1Char(' ') + QString(dot_count_, QLatin1Char('.')));
    label_->setStyleSheet(styles::busy_ovrlay_lbl_style(text_alpha_));
}

void BusyOverlay::on_pulse(const QVariant& value) {
    text_alpha_ = value.toInt();
    spinner_->set_opacity(text_alpha_);
    refresh_label();
}

void BusyOverlay::on_pulse_finished() {
    pulse_->setDirection(pulse_->direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                            : QAbstractAnimation::Forward);
    pulse_->start();
}

void BusyOverlay::on_dots_tick() {
    dot_count_ = dot_count_ % 3 + 1;
    refresh_label();
    update_container_position();
}

}  // namespace quorvane
