#pragma once
// A QApplication for the widget tests and a wait that keeps the event loop turning.

#include <QApplication>
#include <QElapsedTimer>
#include <functional>

#include "ui/fonts.h"
#include "ui/resources.h"

namespace quorvane::test {

inline QApplication& qt_app() {
    static int argc = 1;
    static char name[] = "test_app";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = [] {
        auto* existing = qobject_cast<QApplication*>(QApplication::instance());
        auto* app = existing ? existing : new QApplication(argc, argv);
        ui::load_resources();
        ui::install_font_substitutions();
        return app;
    }();
    return *instance;
}

inline bool wait_until(const std::function<bool()>& done, int timeout_ms = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeout_ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

inline void pump_for(int ms) {
    wait_until([] { return false; }, ms);
}

}  // namespace quorvane::test
