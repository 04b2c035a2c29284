#pragma once
// The caption strip of the frameless update dialogs: caption, close button, and
// dragging; the close button goes away while an update is mandatory.

#include <QString>

#include "app/drag_strip.h"

class QLabel;
class QPushButton;

namespace quorvane {

class DialogTitleBar : public DragStrip {
    Q_OBJECT
public:
    explicit DialogTitleBar(QWidget* dialog, const QString& title_text = QStringLiteral("Check for Updates"),
                            bool is_mandatory = false);

    void set_mandatory(bool is_mandatory);

    QLabel* title = nullptr;
    QPushButton* close_btn = nullptr;
};

}  // namespace quorvane
