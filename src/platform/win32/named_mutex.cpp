#include "platform/named_mutex.h"

#include <system_error>

#include "platform/win32/wide_text.h"

#include <windows.h>

namespace quorvane::platform {

// No security attributes, not initially owned: whoever made it first holds it
// for as long as its handle is open. A second opener keeps no handle, so the
// name is free again once the first holder goes, whoever opened it since.
// (Kernel handles fit in 32 bits, so the int of the interface holds one.)
NamedMutex::NamedMutex(const std::string& name) {
    const HANDLE handle = ::CreateMutexW(nullptr, FALSE, to_wide(name).c_str());
    const DWORD error = ::GetLastError();
    if (!handle) throw std::system_error(static_cast<int>(error), std::system_category(), "cannot open mutex " + name);
    if (error == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(handle);
        return;
    }
    fd_ = static_cast<int>(::HandleToLong(handle));
    owned_ = true;
}

NamedMutex::~NamedMutex() {
    if (owned_) ::CloseHandle(::LongToHandle(fd_));
}

}  // namespace quorvane::platform
