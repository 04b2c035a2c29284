#pragma once
// Top-level windows of other processes, for the owner check and the posts
// between the programs: the real window handles.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace quorvane::platform {

struct WindowHandle {
    std::uint64_t hwnd = 0;
    explicit operator bool() const { return hwnd != 0; }
};

WindowHandle find_window(const std::optional<std::string>& class_name, const std::optional<std::string>& title);
bool post_message(const WindowHandle& window, std::uint32_t message, std::uint64_t wparam, std::int64_t lparam);
pid_t window_process_id(const WindowHandle& window);
// QueryFullProcessImageNameW into 260 UTF-16 units; nothing on any failure.
std::optional<std::string> process_image_path(pid_t pid);
std::string native_executable_name(const std::string& windows_name);
bool show_window(const WindowHandle& window, int command);
bool set_foreground_window(const WindowHandle& window);

}  // namespace quorvane::platform
