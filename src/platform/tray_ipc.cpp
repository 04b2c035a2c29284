#include "platform/tray_ipc.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>

#include "base/config.h"
#include "base/ipc_protocol.h"
#include "platform/process_start.h"
#include "base/text.h"

namespace quorvane {
namespace {

// Windows answers image paths in a buffer of this many UTF-16 units.
constexpr std::size_t kImagePathUnits = 260;

std::size_t utf16_units(const std::string& utf8) {
    std::size_t units = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) == 0x80) continue;
        units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

#ifdef _WIN32
bool show_window(const WindowHandle& window, int command) { return platform::show_window(window, command); }
bool set_foreground_window(const WindowHandle& window) { return platform::set_foreground_window(window); }
constexpr char kSeparator = '\\';
#else
// The stand-in's windows act on these requests themselves.
bool show_window(const WindowHandle& window, int command) {
    return platform::post_message(window, platform::WM_SHOWWINDOW_REQUEST, static_cast<std::uint64_t>(command), 0);
}
bool set_foreground_window(const WindowHandle& window) {
    return platform::post_message(window, platform::WM_ACTIVATE_REQUEST, 1, 0);
}
constexpr char kSeparator = '/';
#endif

}  // namespace

const User32& configure_ipc_argtypes() {
    static const User32 binding{&platform::find_window, &platform::post_message, &show_window, &set_foreground_window,
                                &platform::window_process_id};
    return binding;
}

bool verify_window_owner(const WindowHandle& hwnd, const std::string& expected_exe_name,
                         const std::optional<std::string>& expected_dir) {
    try {
        if (!hwnd) return false;
        const pid_t pid = configure_ipc_argtypes().GetWindowThreadProcessId(hwnd);
        if (pid <= 0) return false;
        const auto image = platform::process_image_path(pid);
        if (!image || utf16_units(*image) >= kImagePathUnits) return false;
        const std::string base = std::filesystem::path(*image).filename().string();
        if (lower(base) != lower(platform::native_executable_name(expected_exe_name))) return false;
        if (expected_dir) {
            std::string folder = *expected_dir;
            while (!folder.empty() && folder.back() == kSeparator) folder.pop_back();
            if (!lower(*image).starts_with(lower(folder) + kSeparator)) return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}

WindowHandle find_verified_window(const std::string& title_or_class, const std::string& expected_exe_name,
                                  const std::optional<std::string>& expected_dir, bool by_class) {
    const User32& user32 = configure_ipc_argtypes();
    const WindowHandle hwnd = by_class ? user32.FindWindowW(title_or_class, std::nullopt)
                                       : user32.FindWindowW(std::nullopt, title_or_class);
    if (!hwnd) return {};
    if (!verify_window_owner(hwnd, expected_exe_name, expected_dir)) {
        spdlog::warn(
            "IPC: found a window matching '{}' but its owning process did not match expected executable '{}' - "
            "refusing to treat it as trusted (possible window spoofing).",
            title_or_class, expected_exe_name);
        return {};
    }
    return hwnd;
}

void launch_main_app(const std::string& argument, std::optional<int> action,
                     const std::optional<std::string>& app_dir) {
    if (!app_dir || app_dir->empty()) throw std::invalid_argument("launch_main_app requires app_dir");
    try {
        const User32& user32 = configure_ipc_argtypes();
        const WindowHandle hwnd =
            find_verified_window(IpcProtocol::MAIN_WINDOW_TITLE, IpcProtocol::EXPECTED_MAIN_EXE, *app_dir, false);
        if (hwnd) {
            user32.ShowWindow(hwnd, Win32Const::SW_RESTORE);
            user32.SetForegroundWindow(hwnd);
            if (action) user32.PostMessageW(hwnd, IpcProtocol::WM_OPEN_PAGE, static_cast<std::uint64_t>(*action), 0);
            return;
        }
        StartRequest request;
        request.argv.push_back(
            (std::filesystem::path(*app_dir) / platform::native_executable_name(Config::APP_EXE_NAME)).string());
        if (!argument.empty()) request.argv.push_back(argument);
        start_detached(request);
    } catch (const std::exception& e) {
        spdlog::error("Failed to launch main app: {}", e.what());
    }
}

}  // namespace quorvane
