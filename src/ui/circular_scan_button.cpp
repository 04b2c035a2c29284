/*
 * Draws a round button in three passes, a translucent disc, a smaller gradient disc on top of it
 * and then the caption, inside a square whose size the constructor fixes.
 */
#include "ui/circular_scan_button.h"

#include <QLinearGradient>
#include <QPainter>

#include "ui/palette.h"

namespace quorvane {

CircularScanButton::CircularScanButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setFixedSize(DEFAULT_SIZE, DEFAULT_SIZE);
    setCursor(Qt::PointingHandCursor);
}

void CircularScanButton::paintEvent(QPaintEvent*) {
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::success.color(40));
    painter.drawEllipse(0, 0, w, h);

    // The gradient spans the whole widget; the disc shows its middle part.
    QLinearGradient gradient(0, 0, 0, h);
    gradient.setColorAt(0, palette::success.color());
    gradient.setColorAt(1, palette::sky_deep.color());
    painter.setBrush(gradient);
    // At the default size of 100 this disc runs from 10 to 90, so a 10-pixel ring of the
    // translucent one stays visible.
    painter.drawEllipse(10, 10, w - 20, h - 20);

    QFont font(QStringLiteral("Segoe UI"));
    font.setPointSize(20);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace quorvane
