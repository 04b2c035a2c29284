#include "platform/new_file.h"

#include <system_error>

#include "platform/win32/wide_text.h"

#include <windows.h>
#include <ntsecapi.h>

namespace quorvane::platform {

NewFile write_new_file(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
    const HANDLE file =
        ::CreateFileW(path.wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD err = ::GetLastError();
        if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS) return NewFile::Exists;
        if (error) *error = win32_error_text(err);
        return NewFile::Failed;
    }
    DWORD written = 0;
    const bool ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    const DWORD err = ::GetLastError();
    const bool closed = ::CloseHandle(file) != 0;
    if (ok && closed) return NewFile::Created;
    if (error) *error = win32_error_text(err);
    ::DeleteFileW(path.wstring().c_str());
    return NewFile::Failed;
}

std::string random_bytes(std::size_t count) {
    std::string out(count, '\0');
    if (count && !::RtlGenRandom(out.data(), static_cast<ULONG>(count)))
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(), "no secure random bytes");
    return out;
}

}  // namespace quorvane::platform
