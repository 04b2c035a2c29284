#pragma once
// A QApplication for the widget tests and a wait that keeps the event loop turning.

#include <QApplication>

#include "support/qt_wait.h"
#include "ui/application.h"
#include "ui/fonts.h"
#include "ui/resources.h"

namespace quorvane::test {

inline QApplication& qt_app() {
    static int argc = 1;
    static char name[] = "test_app";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = [] {
        auto* existing = qobject_cast<QApplication*>(QApplication::instance());
        auto* app = existing ? existing : new QuorvaneApplication(argc, argv);
        ui::load_resources();
        ui::install_font_substitutions();
        return app;
    }();
    return *instance;
}


inline void pump_for(int ms) {
    wait_until([] { return false; }, ms);
}

}  // namespace quorvane::test
