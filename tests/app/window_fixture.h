#pragma once
// A QApplication for the widget tests and a wait that keeps the event loop turning.

#include <QApplication>
#include <QTimer>

#include "support/pointer_reset.h"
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
        reset_pointer_after_each_case();
        return app;
    }();
    return *instance;
}

// A test whose window asked the application to quit leaves every later nested
// event loop (a dialog's exec()) returning at once; one turn of the application's
// own loop clears that request.
inline void clear_quit_request() {
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

inline void pump_for(int ms) {
    wait_until([] { return false; }, ms);
}

}  // namespace quorvane::test
