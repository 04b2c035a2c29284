#pragma once
// A shared library opened while the program runs, for a dependency that is
// loaded at its first use instead of with the program.

#include <string>

namespace quorvane::platform {

class SharedLibrary {
public:
    // Opens the library by file name, found as the dynamic loader finds it.
    // The library stays loaded for the rest of the process, as the functions
    // it hands out may be called until the very end.
    explicit SharedLibrary(const std::string& file_name);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool is_open() const { return handle_ != nullptr; }
    // Why it could not be opened; empty when it is open.
    const std::string& error() const { return error_; }
    // The address of an exported function or object; null when the library is
    // not open or does not export the name.
    void* symbol(const char* name) const;

private:
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace quorvane::platform
