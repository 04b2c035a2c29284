#pragma once
// Named mutexes across processes (CreateMutexW). Stand-in: an exclusive flock
// on a file named after the mutex in the private runtime folder; the kernel
// lets go of it when the holder ends, however it ends.

#include <string>

namespace quorvane::platform {

class NamedMutex {
public:
    // Opens the mutex and takes it when nobody holds it. Throws
    // std::system_error when the lock file cannot be made.
    explicit NamedMutex(const std::string& name);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // True when another holder had it already (ERROR_ALREADY_EXISTS); this
    // object then holds nothing.
    bool already_exists() const { return !owned_; }

private:
    int fd_ = -1;
    bool owned_ = false;
};

}  // namespace quorvane::platform
