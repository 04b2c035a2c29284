#include "platform/shared_library.h"

#include <dlfcn.h>

namespace quorvane::platform {

SharedLibrary::SharedLibrary(const std::string& file_name)
    : handle_(::dlopen(file_name.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) {
        const char* why = ::dlerror();
        error_ = why ? why : "cannot open " + file_name;
    }
}

void* SharedLibrary::symbol(const char* name) const { return handle_ ? ::dlsym(handle_, name) : nullptr; }

}  // namespace quorvane::platform
