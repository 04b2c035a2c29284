#include "app/application.h"

#include <spdlog/spdlog.h>

#include <exception>

namespace quorvane {

QuorvaneApplication::QuorvaneApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool QuorvaneApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        handle_uncaught_exception(typeid(e).name(), e.what());
    } catch (...) {
        handle_uncaught_exception("unknown", "non-standard exception");
    }
    return false;
}

void handle_uncaught_exception(const char* kind, const char* value) {
    spdlog::critical("Unhandled error: {}: {}", kind, value);
}

}  // namespace quorvane
