// The files and the environment of the launch token on Windows (the notifier only checks).

#include "platform/launch_auth.h"

#include <cstdlib>

#include "platform/win32/wide_text.h"

namespace quorvane::launch_token_files {
namespace {

constexpr DWORD kMaxTokenFile = 4096;

}  // namespace

std::string read(const std::filesystem::path& path) {
    const HANDLE file = ::CreateFileW(path.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string text;
    LARGE_INTEGER size{};
    if (::GetFileType(file) == FILE_TYPE_DISK && ::GetFileSizeEx(file, &size) && size.QuadPart <= kMaxTokenFile) {
        char buffer[kMaxTokenFile];
        DWORD n = 0;
        if (::ReadFile(file, buffer, kMaxTokenFile, &n, nullptr)) text.assign(buffer, n);
    }
    ::CloseHandle(file);
    return text;
}

std::string take_from_environment() {
    const std::wstring name = platform::to_wide(LaunchAuth::ENV_VAR_NAME);
    wchar_t buffer[1024];
    const DWORD n = ::GetEnvironmentVariableW(name.c_str(), buffer, 1024);
    const std::string token = n > 0 && n < 1024 ? platform::from_wide(std::wstring(buffer, n)) : std::string();
    ::SetEnvironmentVariableW(name.c_str(), nullptr);
    _putenv((LaunchAuth::ENV_VAR_NAME + "=").c_str());
    return token;
}

void remove(const std::filesystem::path& path) { ::DeleteFileW(path.wstring().c_str()); }

}  // namespace quorvane::launch_token_files
