#pragma once
// The strip in place of the system caption: picture, product name, and the
// menu, minimise and close buttons. Dragging an empty part moves the window.

#include "app/drag_strip.h"

class QLabel;
class QPushButton;

namespace quorvane {

class TitleBar : public DragStrip {
    Q_OBJECT
public:
    explicit TitleBar(QWidget* window);

    QLabel* app_icon = nullptr;
    QLabel* title = nullptr;
    QPushButton* side_menu_btn = nullptr;
    QPushButton* min_btn = nullptr;
    QPushButton* close_btn = nullptr;
};

}  // namespace quorvane
