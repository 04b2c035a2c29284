#include "app/application.h"

#include <spdlog/spdlog.h>

#include <cstdlib>
#include <exception>
#include <optional>

#include "app/main_window.h"
#include "core/crash_hook.h"

namespace quorvane {

namespace {

std::function<Vantrelle*()>& provider() {
    static std::function<Vantrelle*()> window_provider;
    return window_provider;
}

// The window as the crash hook sees it.
class WindowCrashView final : public CrashWindow {
public:
    explicit WindowCrashView(Vantrelle* window) : window_(window) {}
    Database* database() const override { return window_ ? window_->database : nullptr; }

private:
    Vantrelle* window_;
};

// The crash row gets the error's readable type name, not the compiler's mangled one.
void report_exception(std::exception_ptr error_ptr) {
    const ErrorDescription error = describe_exception(error_ptr);
    handle_uncaught_exception(error.kind, error.message, "");
}

}  // namespace

void set_main_window_provider(std::function<Vantrelle*()> window_provider) { provider() = std::move(window_provider); }

void handle_uncaught_exception(const std::string& kind, const std::string& value, const std::string& trace) {
    std::optional<WindowCrashView> view;
    // Before the window exists, or once it is gone, there is no window: the
    // hook then skips its store step instead of reporting a failed write.
    global_exception_handler(kind, value, trace, [&view]() -> CrashWindow* {
        Vantrelle* window = provider() ? provider()() : nullptr;
        if (!window) return nullptr;
        view.emplace(window);
        return &*view;
    });
}

void install_uncaught_exception_handler() {
    QuorvaneApplication::set_error_reporter(report_exception);
    std::set_terminate([] {
        if (std::current_exception()) report_exception(std::current_exception());
        spdlog::default_logger()->flush();
        std::abort();
    });
}

}  // namespace quorvane
