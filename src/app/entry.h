#pragma once
// Process-wide pieces of the main program's start: the fatal box, the companion
// checks and the single-instance test.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/verified_executable.h"

namespace quorvane {

// "Global\" + product name + "_SingleInstance".
extern const std::string SINGLE_INSTANCE_MUTEX_NAME;

inline constexpr int EXIT_FATAL = 1;

// Shows the "Installation Corrupted" box (on a real display; the text always
// goes to stderr) and ends the process with exit code 1. Needs no Qt application.
[[noreturn]] void show_crash_dialog(const std::string& message);

// Returns the checked companion, kept open so that the file later started is
// the one that was verified. On failure logs, shows the fatal box and does not return.
VerifiedExecutable verify_companion(const std::filesystem::path& exe_path, const std::filesystem::path& sig_path,
                                    const std::string& component_name);

// Both companion checks, the tray program's first: returns the checked tray
// program. On failure as verify_companion.
VerifiedExecutable verify_companions(const std::filesystem::path& app_dir);

// True when this process is the only instance. The lock is held until the process ends.
bool acquire_single_instance_lock();

// A second start: brings the running window up and posts the action to it.
void forward_action_to_running_instance(std::optional<int> pending_action);

// Starts the checked notifier with a launch token unless a notifier window exists.
void start_notifier_if_absent(const VerifiedExecutable& notifier);

class Vantrelle;
// Tells the notifier that the main program quits: it ends too when the
// exit_on_close setting is on, else it keeps running and says so.
void notify_tray_on_exit(Vantrelle* window);

// When the desktop session ends the program quits as its window's Exit does: the
// window closes, and with it the program. Needs the Qt application; `window` may
// give null while there is none.
void quit_on_session_end(std::function<Vantrelle*()> window);

// The companion files as they are named on this platform, beside the main program.
std::filesystem::path companion_exe(const std::filesystem::path& app_dir, const std::string& windows_name);
std::filesystem::path companion_sig(const std::filesystem::path& app_dir, const std::string& windows_name);

}  // namespace quorvane
