#include "platform/user_rights.h"

#include <windows.h>

namespace quorvane::platform {

// The shell's own answer; false when the shell does not offer the call.
bool is_user_admin() {
    const HMODULE shell = ::LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!shell) return false;
    using Check = BOOL(WINAPI*)();
    const auto check = reinterpret_cast<Check>(reinterpret_cast<void*>(::GetProcAddress(shell, "IsUserAnAdmin")));
    const bool admin = check && check() != FALSE;
    ::FreeLibrary(shell);
    return admin;
}

}  // namespace quorvane::platform
