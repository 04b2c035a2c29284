#include "platform/shell_open.h"

#include <spdlog/spdlog.h>

#include "platform/win32/wide_text.h"

#include <windows.h>

namespace quorvane::platform {

// The shell's default verb, as a double click does; it returns once the
// handler is started.
bool open_with_default_handler(const std::string& target) {
    if (target.empty() || target.front() == '-') return false;
    const auto result = reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(nullptr, nullptr, to_wide(target).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (result > 32) return true;
    // The target may be a local path: it stays out of the log.
    spdlog::warn("No default handler could be started: {}", win32_error_text(static_cast<DWORD>(result)));
    return false;
}

}  // namespace quorvane::platform
