#include "platform/shared_library.h"

#include "platform/win32/wide_text.h"

#include <windows.h>

namespace quorvane::platform {

SharedLibrary::SharedLibrary(const std::string& file_name)
    : handle_(::LoadLibraryExW(to_wide(file_name).c_str(), nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS)) {
    if (!handle_) error_ = "cannot open " + file_name + ": " + win32_error_text(::GetLastError());
}

void* SharedLibrary::symbol(const char* name) const {
    return handle_ ? reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle_), name)) : nullptr;
}

}  // namespace quorvane::platform
