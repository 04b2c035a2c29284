#pragma once
// The crash side of AppLogger: scrubbing user names out of error texts, and
// the hook that records an unhandled error and starts the crash reporter.

#include <exception>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/process_state.h"
#include "platform/verified_executable.h"

namespace quorvane {

class Database;

// What the hook needs of the main window: its store, null until the window
// has loaded its heavy parts.
class CrashWindow {
public:
    virtual ~CrashWindow() = default;
    virtual Database* database() const = 0;
};

// Returns the main window, or null when there is none (yet).
using WindowReferenceProvider = std::function<CrashWindow*()>;

struct CrashHookOptions {
    std::filesystem::path app_dir;       // where the crash reporter lies; default: the program's folder
    std::string public_key_hex;          // its signing key; default: the built-in key
    std::filesystem::path token_folder;  // where its launch token goes; default: the app-data folder
    // Starts the checked reporter with a launch token; default: the launch-token starter.
    std::function<pid_t(const VerifiedExecutable& exe, const std::filesystem::path& token_folder)> start;

    static CrashHookOptions defaults();
};

// Home folder -> "<HOME>", the profile name in "X:\Users\<name>", "/home/<name>"
// and "/Users/<name>" -> "<REDACTED>". Empty text comes back empty.
std::string _sanitize(const std::string& text);

// Logs the scrubbed error, writes it as a crash row through the window's
// store and starts the crash reporter when its signature verifies; at most
// one reporter runs at a time. Never throws; returns the scrubbed text.
std::string global_exception_handler(const std::string& kind, const std::string& message, const std::string& trace,
                                     const WindowReferenceProvider& window_reference_provider = {},
                                     const CrashHookOptions& options = CrashHookOptions::defaults());

// A caught exception's readable type name and what(); "unknown exception" and
// an empty message when there is none to read.
struct ErrorDescription {
    std::string kind = "unknown exception";
    std::string message;
};
ErrorDescription describe_exception(std::exception_ptr error);

// The same for a caught exception, described as above.
std::string global_exception_handler(std::exception_ptr error, const std::string& trace,
                                     const WindowReferenceProvider& window_reference_provider = {},
                                     const CrashHookOptions& options = CrashHookOptions::defaults());

}  // namespace quorvane
