#pragma once
// The strip in place of the system caption: picture, product name, and the
// menu, minimise and close buttons. Dragging an empty part moves the window.

#include <QFrame>
#include <QPoint>
#include <QPointer>

class QLabel;
class QPushButton;

namespace quorvane {

class TitleBar : public QFrame {
    Q_OBJECT
public:
    explicit TitleBar(QWidget* window);

    QLabel* app_icon = nullptr;
    QLabel* title = nullptr;
    QPushButton* side_menu_btn = nullptr;
    QPushButton* min_btn = nullptr;
    QPushButton* close_btn = nullptr;

    bool is_pressing() const { return pressing; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointer<QWidget> window_;
    QPoint start{0, 0};
    bool pressing = false;
};

}  // namespace quorvane
