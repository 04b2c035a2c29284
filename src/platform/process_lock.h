#pragma once
// A lock file that names its holder's process id and is held, by the
// operating system, for as long as the holder runs: an exclusive flock on
// Linux, an open handle that shares no writing on Windows. So a file left by a
// process that has ended, or whose id another program has since taken, never
// keeps the next holder away; and of two starters only one can win.

#include <cstdint>
#include <filesystem>

namespace quorvane::platform {

class ProcessLockFile {
public:
    enum class Outcome {
        Held,         // ours now; the file holds our process id
        HeldByOther,  // a running process holds it; the file is left unchanged
        Unusable,     // cannot be opened or replaced (a folder, no access)
    };

    explicit ProcessLockFile(std::filesystem::path path) : path_(std::move(path)) {}
    ~ProcessLockFile() { release(); }
    ProcessLockFile(const ProcessLockFile&) = delete;
    ProcessLockFile& operator=(const ProcessLockFile&) = delete;

    // Takes the lock; a stale or unreadable file is taken over.
    Outcome acquire();
    // Deletes the file while it is still the one this object holds (never one
    // a later holder made), then lets go. Never fails; a second call does nothing.
    void release();

    bool held() const { return handle_ != kNone; }
    const std::filesystem::path& path() const { return path_; }

private:
    static constexpr std::intptr_t kNone = -1;
    std::filesystem::path path_;
    std::intptr_t handle_ = kNone;
};

}  // namespace quorvane::platform
