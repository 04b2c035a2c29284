#include "core/crash_hook.h"

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <regex>
#include <typeinfo>

#include <spdlog/spdlog.h>

#include "platform/app_dir.h"
#include "base/app_state.h"
#include "platform/launch_auth.h"
#include "base/config.h"
#include "core/database/database.h"
#include "platform/environment.h"
#include "platform/process_state.h"
#include "platform/window_messages.h"

namespace quorvane {
namespace fs = std::filesystem;

namespace {

const std::vector<std::regex>& _USER_PATH_PATTERNS() {
    static const std::vector<std::regex> patterns{
        std::regex(R"(([A-Za-z]:\\users\\)[^\\]+)", std::regex::ECMAScript | std::regex::icase),
        std::regex(R"((/home/)[^/]+)"),
        std::regex(R"((/Users/)[^/]+)"),
    };
    return patterns;
}

std::string home_folder() { return platform::user_home_folder().value_or(""); }

std::string replace_all(std::string text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

std::string render(const std::string& kind, const std::string& message, const std::string& trace) {
    std::string text;
    if (!trace.empty()) {
        text = "Traceback (most recent call last):\n" + trace;
        if (text.back() != '\n') text += '\n';
    }
    return text + kind + ": " + message;
}

std::string demangled(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(name);
}

// The reporter this process started last; a new one starts only once it has ended.
std::mutex g_reporter_mutex;
pid_t g_reporter_pid = 0;

void record_crash(const std::string& text, const WindowReferenceProvider& provider) {
    if (!provider) return;
    try {
        CrashWindow* window = provider();
        if (!window) return;
        Database* database = window->database();
        if (!database) throw std::runtime_error("the main window has not loaded its store yet");
        database->log_crash_event(text, "Global Uncaught Exception");
    } catch (const std::exception& e) {
        spdlog::error("Could not log global crash to DB: {}", _sanitize(e.what()));
    } catch (...) {
        spdlog::error("Could not log global crash to DB: unknown error");
    }
}

void start_reporter(const CrashHookOptions& options) {
    try {
        // Placed under this platform's name for it, as the entry checks it.
        const std::string name = platform::native_executable_name(Config::MIRKWELL_EXE);
        const fs::path exe = options.app_dir / name;
        const fs::path sig = options.app_dir / (name + ".sig");
        std::lock_guard lock(g_reporter_mutex);
        if (platform::process_is_running(g_reporter_pid)) {
            spdlog::warn("Crash reporter is still running (process {}); not starting another.", g_reporter_pid);
            return;
        }
        // Checked and started from one open descriptor, so the program that runs
        // is the file whose signature was verified.
        auto verified = open_verified_executable(exe, sig, options.public_key_hex);
        if (!verified) {
            spdlog::critical(
                "Crash reporter unavailable or failed integrity check at crash time: {}. Skipping telemetry for this "
                "crash.",
                exe.string());
            return;
        }
        if (!options.start) throw std::runtime_error("no way to start the crash reporter");
        g_reporter_pid = options.start(*verified, options.token_folder);
    } catch (const std::exception& e) {
        spdlog::error("Failed to launch crash reporter app: {}", _sanitize(e.what()));
    } catch (...) {
        spdlog::error("Failed to launch crash reporter app: unknown error");
    }
}

}  // namespace

std::string _sanitize(const std::string& text) {
    if (text.empty()) return text;
    std::string result = text;
    const std::string home = home_folder();
    if (!home.empty() && home != ".") result = replace_all(result, home, "<HOME>");
    for (const auto& pattern : _USER_PATH_PATTERNS()) result = std::regex_replace(result, pattern, "$1<REDACTED>");
    return result;
}

std::string global_exception_handler(const std::string& kind, const std::string& message, const std::string& trace,
                                     const WindowReferenceProvider& window_reference_provider,
                                     const CrashHookOptions& options) {
    std::string scrubbed;
    try {
        scrubbed = _sanitize(render(kind, message, trace));
    } catch (...) {
        scrubbed = kind + ": (the error text could not be scrubbed)";
    }
    try {
        spdlog::critical("Global Uncaught Exception Intercepted:\n{}", scrubbed);
    } catch (...) {
    }
    record_crash(scrubbed, window_reference_provider);
    start_reporter(options);
    return scrubbed;
}

ErrorDescription describe_exception(std::exception_ptr error) {
    ErrorDescription description;
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        description.kind = demangled(typeid(e).name());
        description.message = e.what();
    } catch (...) {
        if (const std::type_info* type = abi::__cxa_current_exception_type())
            description.kind = demangled(type->name());
    }
    return description;
}

std::string global_exception_handler(std::exception_ptr error, const std::string& trace,
                                     const WindowReferenceProvider& window_reference_provider,
                                     const CrashHookOptions& options) {
    const ErrorDescription description = describe_exception(error);
    return global_exception_handler(description.kind, description.message, trace, window_reference_provider, options);
}

CrashHookOptions CrashHookOptions::defaults() {
    CrashHookOptions options;
    options.app_dir = get_app_dir();
    options.public_key_hex = Config::APP_PUBLIC_KEY;
    options.token_folder = AppConstants::APP_PATH;
    options.start = [](const VerifiedExecutable& exe, const fs::path& token_folder) {
        return LaunchTokens(token_folder).spawn(exe, {}, AppConstants::CRASH_APP_TOKEN);
    };
    return options;
}

}  // namespace quorvane
