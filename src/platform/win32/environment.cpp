#include "platform/environment.h"

#include <vector>

#include "platform/win32/wide_text.h"

#include <windows.h>

namespace quorvane::platform {

// The process environment itself, in UTF-16: the C runtime's copy holds the
// text in the ANSI code page.
std::optional<std::string> environment_folder(const std::string& name) {
    const std::wstring wide = to_wide(name);
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        ::SetLastError(ERROR_SUCCESS);
        const DWORD n = ::GetEnvironmentVariableW(wide.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return std::nullopt;
        if (n < buffer.size()) return from_wide(std::wstring(buffer.data(), n));
        buffer.resize(n);
    }
}

std::optional<std::string> user_home_folder() {
    if (auto profile = environment_folder("USERPROFILE")) return profile;
    return environment_folder("HOME");
}

}  // namespace quorvane::platform
