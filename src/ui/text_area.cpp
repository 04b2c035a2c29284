/*
 * Finds where a text lies: a label's is measured with its own font, wrapping and alignment, while
 * a button with text counts as a whole.
 */
#include "ui/text_area.h"

#include <QAbstractButton>
#include <QLabel>
#include <QStyle>

namespace quorvane {

QRect text_area(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (label->text().isEmpty()) return {};
        const QRect room = label->contentsRect();
        const int flags = label->wordWrap() ? int(Qt::TextWordWrap) : 0;
        const QSize size = label->fontMetrics().boundingRect(room, flags, label->text()).size();
        // Cut to the label's room: a centred 120px text in a 100px label yields 100px.
        return QStyle::alignedRect(label->layoutDirection(), label->alignment(), size, room) & room;
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text().isEmpty() ? QRect() : button->rect();
    return {};
}

}  // namespace quorvane
