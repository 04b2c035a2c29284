#include "ui/circular_progress_ring.h"

#include <QDateTime>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ui/palette.h"

namespace quorvane {

namespace {

constexpr double kMargin = 45;  // holds half of the widest glow stroke
constexpr int kRingWidth = 10;
const QColor kGlow = palette::ring_glow.color();
const QColor kHoverDisc = palette::ring_hover_disc.color(20);
const QColor kTrack = palette::page_bg.color();
const QColor kArc = palette::ring_arc.color();
const QColor kPercentSign = palette::ring_percent_sign.color();

bool is_start_caption(const QString& text) { return text == QLatin1String("Start") || text == QLatin1String("START"); }

// Whole degrees of the arc; a value far out of range still gives a full ring.
int span_degrees(double val_to_draw) {
    const double degrees = std::trunc(val_to_draw * 3.6);
    if (std::isnan(degrees)) return 0;
    return static_cast<int>(std::clamp(degrees, -3600.0, 3600.0));
}

QString whole_number_text(double value) {
    double n = std::trunc(value);
    if (n == 0) n = 0;  // no "-0" for values just below zero
    if (std::abs(n) < 1e15) return QString::number(static_cast<long long>(n));
    return QString::number(n, 'f', 0);
}

double wall_clock_seconds() { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

QFont segoe(int points, bool bold) {
    QFont font(QStringLiteral("Segoe UI"));
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

}  // namespace

CircularProgressRing::CircularProgressRing(int width, int height, QWidget* parent) : QWidget(parent) {
    setFixedSize(width, height);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    _anim_timer = new QTimer(this);
    connect(_anim_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    _anim_timer->start(REPAINT_INTERVAL_MS);
}

void CircularProgressRing::setValue(double value) {
    _value = value;
    update();
}

void CircularProgressRing::setText(const QString& text) {
    _text = text;
    update();
}

CircularProgressRing::Frame CircularProgressRing::frame_at(double value, const QString& text, bool hovered, QSizeF size,
                                                           double t) {
    Frame f;
    const bool start = is_start_caption(text);
    f.look = start ? Look::Start : (text.isEmpty() ? Look::Percent : Look::Caption);

    const double side = std::min(size.width(), size.height());
    f.centre = QPointF(size.width() / 2.0, size.height() / 2.0);
    f.radius = side / 2.0 - kMargin;
    f.ring_rect = QRectF(f.centre.x() - f.radius, f.centre.y() - f.radius, 2 * f.radius, 2 * f.radius);

    f.val_to_draw = (start && value <= 0) ? 100.0 : value;
    const double blink_freq = hovered ? 8.0 : 5.0;
    f.blink_pulse = start ? (std::sin(t * blink_freq) + 1.0) / 2.0 : 0.0;

    f.span_angle = span_degrees(f.val_to_draw);
    f.full_circle = f.span_angle >= 360;

    if (start) {
        f.glow_base_alpha = hovered ? 60.0 + 40.0 * f.blink_pulse : 25.0 + 25.0 * f.blink_pulse;
    } else {
        f.glow_base_alpha = value > 0 ? 20.0 : 0.0;
    }
    for (int i = 0; i < GLOW_LAYERS; ++i) {
        f.glow_alphas[i] = std::max(0, static_cast<int>(std::trunc(f.glow_base_alpha * (1.0 - i / 15.0))));
    }

    f.hover_disc = start && hovered;
    f.hover_disc_rect = f.ring_rect.adjusted(10, 10, -10, -10);

    f.draw_arc = f.val_to_draw > 0;
    f.arc_color = kArc;
    if (start) f.arc_color.setAlpha(180 + static_cast<int>(std::trunc(75.0 * f.blink_pulse)));
    f.arc_width = hovered ? kRingWidth + 2 : kRingWidth;

    f.draw_dot = f.val_to_draw > 0 && f.val_to_draw < 100;
    const double theta = (90.0 - f.span_angle) * std::numbers::pi / 180.0;
    f.dot_centre = QPointF(f.centre.x() + f.radius * std::cos(theta), f.centre.y() - f.radius * std::sin(theta));
    f.dot_color = hovered ? palette::ring_dot_hover.color() : palette::ring_dot.color();
    f.dot_radius = hovered ? 6 : 5;

    f.text_color = hovered ? palette::white.color() : palette::ring_text.color();
    if (start) f.text_color.setAlpha(160 + static_cast<int>(std::trunc(95.0 * f.blink_pulse)));

    if (f.look == Look::Percent) {
        f.number = whole_number_text(value);
        const bool hundred = std::trunc(value) == 100;
        f.number_box = QRectF(f.centre.x() - (hundred ? 70 : 60), f.centre.y() - 35, 120, 60);
        f.percent_box = QRectF(f.centre.x() + 40, f.centre.y() - 10, 30, 25);
    } else {
        f.caption_points = hovered ? 22 : 20;
    }
    return f;
}

void CircularProgressRing::enterEvent(QEnterEvent*) {
    _hovered = true;
    update();
}

void CircularProgressRing::leaveEvent(QEvent*) {
    _hovered = false;
    update();
}

void CircularProgressRing::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    QPointer<CircularProgressRing> self(this);
    emit clicked();
    // A receiver may have discarded the ring together with its view.
    if (self) QWidget::mousePressEvent(event);
}

void CircularProgressRing::paintEvent(QPaintEvent*) {
    const Frame f = frame_at(_value, _text, _hovered, QSizeF(size()), wall_clock_seconds());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const auto stroke_ring_path = [&] {
        if (f.full_circle) {
            painter.drawEllipse(f.ring_rect);
        } else {
            painter.drawArc(f.ring_rect, 90 * 16, -16 * f.span_angle);
        }
    };

    if (f.glow_base_alpha > 0) {
        painter.setBrush(Qt::NoBrush);
        for (int i = 0; i < GLOW_LAYERS; ++i) {
            QColor colour = kGlow;
            colour.setAlpha(f.glow_alphas[i]);
            painter.setPen(QPen(colour, 11 + 4 * i, Qt::SolidLine, Qt::RoundCap));
            stroke_ring_path();
        }
    }

    if (f.hover_disc) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kHoverDisc);
        painter.drawEllipse(f.hover_disc_rect);
    }

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kTrack, kRingWidth, Qt::SolidLine, Qt::RoundCap));
    painter.drawEllipse(f.ring_rect);

    if (f.draw_arc) {
        painter.setPen(QPen(f.arc_color, f.arc_width, Qt::SolidLine, Qt::RoundCap));
        stroke_ring_path();
    }

    if (f.draw_dot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(f.dot_color);
        painter.drawEllipse(f.dot_centre, f.dot_radius, f.dot_radius);
    }

    painter.setPen(f.text_color);
    if (f.look != Look::Percent) {
        painter.setFont(segoe(f.caption_points, true));
        painter.drawText(QRectF(rect()), Qt::AlignCenter, _text);
        return;
    }
    painter.setFont(segoe(38, true));
    painter.drawText(f.number_box, Qt::AlignCenter, f.number);
    painter.setPen(kPercentSign);
    painter.setFont(segoe(16, false));
    painter.drawText(f.percent_box, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("%"));
}

}  // namespace quorvane
