#pragma once
// How the notifier and the main program find and steer each other's windows.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

#ifdef _WIN32
#include "platform/win32/window_handle.h"
#else
#include "platform/window_messages.h"
#endif

namespace quorvane {

using platform::WindowHandle;

// The window calls of this module, bound once for the process.
struct User32 {
    WindowHandle (*FindWindowW)(const std::optional<std::string>& class_name, const std::optional<std::string>& title);
    bool (*PostMessageW)(const WindowHandle& window, std::uint32_t message, std::uint64_t wparam, std::int64_t lparam);
    bool (*ShowWindow)(const WindowHandle& window, int command);
    bool (*SetForegroundWindow)(const WindowHandle& window);
    pid_t (*GetWindowThreadProcessId)(const WindowHandle& window);
};

// Prepares the window calls; any number of calls give the same binding.
const User32& configure_ipc_argtypes();

// True only when the window's process runs `expected_exe_name` (ignoring
// letter case), from inside `expected_dir` when one is given. Never throws.
bool verify_window_owner(const WindowHandle& hwnd, const std::string& expected_exe_name,
                         const std::optional<std::string>& expected_dir = std::nullopt);

// The first window with this title (or class) whose owner passes the check;
// an empty handle otherwise, with a warning when the owner was refused.
WindowHandle find_verified_window(const std::string& title_or_class, const std::string& expected_exe_name,
                                  const std::optional<std::string>& expected_dir = std::nullopt, bool by_class = false);

// Brings a trusted running main program to the front and posts the action to
// it, or starts the main program from `app_dir` with `argument`. Throws
// std::invalid_argument without `app_dir`; other failures are logged.
void launch_main_app(const std::string& argument, std::optional<int> action, const std::optional<std::string>& app_dir);

}  // namespace quorvane
