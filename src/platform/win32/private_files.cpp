// The temporary folder on Windows (the rest of private_files.h serves only the main program).

#include "platform/private_files.h"

#include <windows.h>

namespace quorvane::platform {

std::filesystem::path system_temp_folder() {
    wchar_t buffer[MAX_PATH + 2];
    const DWORD n = ::GetTempPathW(MAX_PATH + 2, buffer);
    if (n == 0 || n > MAX_PATH + 1) return std::filesystem::temp_directory_path();
    return std::filesystem::path(std::wstring(buffer, n));
}

}  // namespace quorvane::platform
