// Shows the crash reporter's window in one state on a real X server, saves what
// the screen shows and prints the parts' rectangles ("name x y w h") and every
// part out of place ("layout <finding>"), then a line "cut <name>" on stderr for
// every text that does not fit its label or button.
// mirkwell_shot <png> <plain|sending|failed|canceled>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <cstdio>
#include <cstring>

#include "crash_reporter/mirkwell_app.h"
#include "support/layout_checks.h"
#include "support/window_shot.h"
#include "ui/fonts.h"
#include "ui/resources.h"

using namespace quorvane;

namespace {

void check_fits(const char* name, const QLabel* label) {
    const QRect room = label->contentsRect();
    const bool fits = label->wordWrap() ? label->heightForWidth(room.width()) <= room.height()
                                        : label->fontMetrics().horizontalAdvance(label->text()) <= room.width();
    if (!fits) std::fprintf(stderr, "cut %s\n", name);
}

void check_fits(const char* name, const QPushButton* button) {
    if (button->sizeHint().width() > button->width() || button->sizeHint().height() > button->height())
        std::fprintf(stderr, "cut %s\n", name);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    ui::load_resources();
    QApplication app(argc, argv);
    ui::install_font_substitutions();
    const std::string state = argv[2];
    MirkwellApp window(state != "plain", {});
    window.auto_start_timer->stop();  // no upload: the states are set by hand
    if (state == "sending") {
        window._on_worker_status("Sending Data", "Sending diagnostic data...");
        window.progress_bar->setValue(75);
    } else if (state == "failed") {
        // A server's own detail can run long: the window must still show it whole.
        window.on_error(
            "The crash report service is down for maintenance until 14:00 UTC; reports sent meanwhile "
            "are refused and stay on this machine for the next attempt.");
    } else if (state == "canceled") {
        window.handle_cancel();
    }
    window.move(0, 0);
    if (!test::show_and_settle(window)) return 1;

    std::printf("window 0 0 %d %d\n", window.width(), window.height());
    for (const char* name : {"MainStatus", "ErrorTitle", "ErrorBody", "StatusMain", "StatusSub"}) {
        if (auto* label = window.findChild<QLabel*>(name)) {
            test::print_rect(name, label, &window);
            check_fits(name, label);
        }
    }
    for (const char* name : {"CancelBtn", "CloseBtn"}) {
        if (auto* button = window.findChild<QPushButton*>(name)) {
            test::print_rect(name, button, &window);
            check_fits(name, button);
        }
    }
    if (window.progress_bar) test::print_rect("progress", window.progress_bar, &window);
    if (auto* accent = window.findChild<QWidget*>("RedAccent")) test::print_rect("RedAccent", accent, &window);
    // The line under "Application Halted", the one line without a name.
    for (const QFrame* line : window.findChildren<QFrame*>())
        if (line->frameShape() == QFrame::HLine && line->objectName().isEmpty())
            test::print_rect("HaltedLine", line, &window);
    if (auto* section = window.findChild<QWidget*>("TelemetrySection"))
        test::print_rect("TelemetrySection", section, &window);
    return test::save_and_check_grab(window, &window, argv[1]) ? 0 : 1;
}
