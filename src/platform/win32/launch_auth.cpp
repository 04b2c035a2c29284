// The companion's side of the launch token on Windows: the notifier only checks.

#include "platform/launch_auth.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "base/app_state.h"
#include "base/text.h"

#include <windows.h>

namespace quorvane {
namespace {

constexpr DWORD kMaxTokenFile = 4096;

// The file's text when it is a small regular file; else "".
std::string read_token_file(const std::filesystem::path& path) {
    const HANDLE file = ::CreateFileW(path.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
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

bool ascii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x80; });
}

// Compares in time that depends on the length only.
bool same_text(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

LaunchTokens::LaunchTokens() : folder_(AppConstants::APP_PATH) {}

std::filesystem::path LaunchTokens::token_file_path(const std::string& token_filename) const {
    if (token_filename.empty() || token_filename == "." || token_filename == ".." ||
        token_filename.find_first_of("/\\:") != std::string::npos || token_filename.find('\0') != std::string::npos)
        throw std::invalid_argument("not a token file name: " + token_filename);
    if (folder_.empty() || !folder_.is_absolute()) throw std::runtime_error("no app-data folder for launch tokens");
    return folder_ / token_filename;
}

bool LaunchTokens::verify(const std::string& token_filename) const {
    wchar_t buffer[1024];
    const DWORD n = ::GetEnvironmentVariableW(L"QRVN_LAUNCH_TOKEN", buffer, 1024);
    std::string from_env;
    if (n > 0 && n < 1024) {
        const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
        from_env.resize(static_cast<std::size_t>(bytes));
        ::WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(n), from_env.data(), bytes, nullptr, nullptr);
    }
    // Children of the companion must not inherit a token that has served.
    ::SetEnvironmentVariableW(L"QRVN_LAUNCH_TOKEN", nullptr);
    _putenv("QRVN_LAUNCH_TOKEN=");

    std::filesystem::path path;
    try {
        path = token_file_path(token_filename);
    } catch (...) {
        return false;
    }
    const std::string from_file = trimmed(read_token_file(path));
    ::DeleteFileW(path.wstring().c_str());

    if (from_env.empty() || from_file.empty()) return false;
    if (!ascii(from_env) || !ascii(from_file)) return false;
    return same_text(from_env, from_file);
}

bool verify_launch_token(const std::string& token_filename) { return LaunchTokens().verify(token_filename); }

}  // namespace quorvane
