#pragma once
// Answers the program's message boxes for the user: each box that comes up is
// recorded and closed with OK.

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <vector>

#include "ui/message_box.h"

namespace quorvane::test {

struct BoxRecorder {
    struct Box {
        QString type, title, message;
    };

    BoxRecorder() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<AppMessageBox*>(w);
                if (!box || !box->isVisible() || box->property("recorded").toBool()) continue;
                box->setProperty("recorded", true);
                boxes.push_back({box->msg_type(), box->title_label()->text(), box->message_label()->text()});
                box->ok_button()->click();
            }
        });
        timer.start(10);
    }

    std::vector<Box> boxes;
    QTimer timer;
};

}  // namespace quorvane::test
