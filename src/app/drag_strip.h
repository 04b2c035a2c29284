#pragma once
// A strip that moves its frameless window: a left press on an empty part of it
// starts a drag, the window follows the pointer's moves, any release ends it.

#include <QFrame>

class QBoxLayout;
class QPushButton;
#include <QPoint>
#include <QPointer>

namespace quorvane {

class DragStrip : public QFrame {
    Q_OBJECT
public:
    explicit DragStrip(QWidget* window, QWidget* parent = nullptr);

    bool is_pressing() const { return pressing; }
    QPoint drag_start() const { return start; }

protected:
    // The strip's "✕" button (`CloseButton`, 34 x 28) at the end of `row`: asks the window to close.
    QPushButton* add_close_button(QBoxLayout* row);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    QPointer<QWidget> window_;

private:
    QPoint start{0, 0};  // the pointer's last screen position during a drag
    bool pressing = false;
};

}  // namespace quorvane
