#include "platform/process_lock.h"

#include <string>

namespace quorvane::platform {
namespace {

// The lock is a byte range far past the recorded id, so readers of the id are
// never blocked; the system lets go of it when the holder ends, however it ends.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Deletes the file at `path` when it is the one behind `held`. (The holding
// handle asks for no delete access, so that plain readers of the id can open it.)
void delete_if_same(const std::filesystem::path& path, HANDLE held) {
    const HANDLE other = ::CreateFileW(path.wstring().c_str(), DELETE | FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (other == INVALID_HANDLE_VALUE) return;
    BY_HANDLE_FILE_INFORMATION a{}, b{};
    if (::GetFileInformationByHandle(held, &a) && ::GetFileInformationByHandle(other, &b) &&
        a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
        a.nFileIndexLow == b.nFileIndexLow) {
        FILE_DISPOSITION_INFO gone{TRUE};
        ::SetFileInformationByHandle(other, FileDispositionInfo, &gone, sizeof gone);
    }
    ::CloseHandle(other);
}

bool lock_range(HANDLE file) {
    OVERLAPPED at{};
    at.OffsetHigh = kLockOffsetHigh;
    return ::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
}

}  // namespace

ProcessLockFile::Outcome ProcessLockFile::acquire() {
    if (held()) return Outcome::Held;
    for (int pass = 0; pass < 8; ++pass) {
        const HANDLE file = ::CreateFileW(path_.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                                          OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            // Unopenable (a folder, no access, being deleted): it goes, or we give up.
            if (!::DeleteFileW(path_.wstring().c_str()) && ::GetLastError() != ERROR_FILE_NOT_FOUND)
                return Outcome::Unusable;
            continue;
        }
        if (!lock_range(file)) {
            const DWORD err = ::GetLastError();
            ::CloseHandle(file);
            return err == ERROR_LOCK_VIOLATION ? Outcome::HeldByOther : Outcome::Unusable;
        }
        const std::string pid = std::to_string(::GetCurrentProcessId());
        DWORD written = 0;
        if (!::SetEndOfFile(file) ||
            !::WriteFile(file, pid.data(), static_cast<DWORD>(pid.size()), &written, nullptr) ||
            written != pid.size()) {
            delete_if_same(path_, file);
            ::CloseHandle(file);
            return Outcome::Unusable;
        }
        handle_ = reinterpret_cast<std::intptr_t>(file);
        return Outcome::Held;
    }
    return Outcome::Unusable;
}

void ProcessLockFile::release() {
    if (!held()) return;
    const HANDLE file = reinterpret_cast<HANDLE>(handle_);
    delete_if_same(path_, file);
    ::CloseHandle(file);
    handle_ = kNone;
}

}  // namespace quorvane::platform
