#include "platform/win32/window_handle.h"

#include "base/ipc_protocol.h"
#include "platform/win32/wide_text.h"

#include <windows.h>

namespace quorvane::platform {
namespace {

::HWND native(const WindowHandle& window) { return reinterpret_cast<::HWND>(static_cast<std::uintptr_t>(window.hwnd)); }

}  // namespace

WindowHandle find_window(const std::optional<std::string>& class_name, const std::optional<std::string>& title) {
    const std::wstring cls = class_name ? to_wide(*class_name) : std::wstring();
    const std::wstring name = title ? to_wide(*title) : std::wstring();
    const ::HWND hwnd = ::FindWindowW(class_name ? cls.c_str() : nullptr, title ? name.c_str() : nullptr);
    return WindowHandle{static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(hwnd))};
}

bool post_message(const WindowHandle& window, std::uint32_t message, std::uint64_t wparam, std::int64_t lparam) {
    return window && ::PostMessageW(native(window), message, wparam, lparam) != 0;
}

pid_t window_process_id(const WindowHandle& window) {
    DWORD pid = 0;
    if (!window || !::GetWindowThreadProcessId(native(window), &pid)) return 0;
    return static_cast<pid_t>(pid);
}

std::optional<std::string> process_image_path(pid_t pid) {
    if (pid <= 0) return std::nullopt;
    const HANDLE process = ::OpenProcess(Win32Const::PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!process) return std::nullopt;
    wchar_t buffer[260];
    DWORD size = 260;
    const bool ok = ::QueryFullProcessImageNameW(process, 0, buffer, &size) != 0;
    ::CloseHandle(process);
    if (!ok) return std::nullopt;
    return from_wide(std::wstring(buffer, size));
}

std::string native_executable_name(const std::string& windows_name) { return windows_name; }

bool show_window(const WindowHandle& window, int command) { return ::ShowWindow(native(window), command) != 0; }

bool set_foreground_window(const WindowHandle& window) { return ::SetForegroundWindow(native(window)) != 0; }

}  // namespace quorvane::platform
