#include "ui/application.h"

#include <spdlog/spdlog.h>

#include "core/crash_hook.h"

namespace quorvane {

namespace {

QuorvaneApplication::ErrorReporter& reporter() {
    static QuorvaneApplication::ErrorReporter current;
    return current;
}

}  // namespace

QuorvaneApplication::QuorvaneApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool QuorvaneApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        report_error(std::current_exception());
    }
    return false;
}

void QuorvaneApplication::set_error_reporter(ErrorReporter next) { reporter() = std::move(next); }

void QuorvaneApplication::report_error(std::exception_ptr error) {
    try {
        if (reporter()) {
            reporter()(error);
            return;
        }
        const ErrorDescription description = describe_exception(error);
        spdlog::error("Unhandled {} in an event handler: {}", description.kind, description.message);
    } catch (...) {
        // The backstop itself must not throw out of notify.
    }
}

}  // namespace quorvane
