/*
 * Moves a window by its strip: a press records the pointer's position, each move shifts the window
 * by the distance since the last one, and a release ends the drag.
 */
#include "app/drag_strip.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPushButton>

namespace quorvane {

DragStrip::DragStrip(QWidget* window, QWidget* parent) : QFrame(parent), window_(window) {}

QPushButton* DragStrip::add_close_button(QBoxLayout* row) {
    auto* button = new QPushButton(QString::fromUtf8("\u2715"), this);
    button->setObjectName("CloseButton");
    button->setFixedSize(34, 28);
    connect(button, &QPushButton::clicked, this, [this] {
        // `window_` is a QPointer and turns null when the window is destroyed.
        if (window_) window_->close();
    });
    row->addWidget(button);
    return button;
}

void DragStrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // A press on the caption or a button belongs to it, not to a drag.
    if (childAt(event->position().toPoint())) return;
    start = event->globalPosition().toPoint();
    pressing = true;
}

void DragStrip::mouseMoveEvent(QMouseEvent* event) {
    if (!pressing || !(event->buttons() & Qt::LeftButton) || !window_) return;
    const QPoint now = event->globalPosition().toPoint();
    // Screen coordinates are used because the strip moves along with the window. From x 100 to 107
    // the window shifts by 7, and 107 becomes the new start; otherwise those 7 would count again.
    window_->move(window_->pos() + (now - start));
    start = now;
}

void DragStrip::mouseReleaseEvent(QMouseEvent*) { pressing = false; }

}  // namespace quorvane
