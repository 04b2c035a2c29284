#pragma once
// Where a widget's text shows: the busy overlay keeps its own text off the
// texts beneath it, and the screenshot checks look for texts lying on each other.

#include <QRect>

class QWidget;

namespace quorvane {

// The rectangle a label's or a button's text takes, in the widget's own
// coordinates; empty for a widget without text.
QRect text_area(const QWidget* widget);

}  // namespace quorvane
