#include "platform/log_file.h"

#include <system_error>

#include "platform/win32/wide_text.h"

#include <windows.h>

namespace quorvane::platform {

SharedLogFile::SharedLogFile(const std::filesystem::path& path) {
    const HANDLE file = ::CreateFileW(path.wstring().c_str(), FILE_APPEND_DATA,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                "cannot open " + path.string());
    handle_ = reinterpret_cast<std::intptr_t>(file);
}

SharedLogFile::~SharedLogFile() { ::CloseHandle(reinterpret_cast<HANDLE>(handle_)); }

void SharedLogFile::append(std::string_view line) {
    const HANDLE file = reinterpret_cast<HANDLE>(handle_);
    OVERLAPPED whole{};
    ::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole);
    DWORD written = 0;
    ::WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    ::UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &whole);
}

}  // namespace quorvane::platform
