#include "platform/process_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/posix/fd_io.h"

namespace quorvane::platform {
namespace {

bool same_file(int fd, const std::filesystem::path& path) {
    struct stat open_st {
    }, path_st{};
    return ::fstat(fd, &open_st) == 0 && ::lstat(path.c_str(), &path_st) == 0 && open_st.st_dev == path_st.st_dev &&
           open_st.st_ino == path_st.st_ino;
}

}  // namespace

ProcessLockFile::Outcome ProcessLockFile::acquire() {
    if (held()) return Outcome::Held;
    // A few passes: the file can be deleted or replaced between open and flock.
    for (int pass = 0; pass < 8; ++pass) {
        const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            // A link, a pipe or an unopenable file is unreadable: it goes, or we give up.
            if (fd >= 0) ::close(fd);
            if (::unlink(path_.c_str()) != 0 && errno != ENOENT) return Outcome::Unusable;
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::close(fd);
            if (err == EWOULDBLOCK) return Outcome::HeldByOther;
            return Outcome::Unusable;
        }
        if (!same_file(fd, path_)) {
            ::close(fd);
            continue;
        }
        const std::string pid = std::to_string(::getpid());
        if (::ftruncate(fd, 0) != 0 || !write_all(fd, pid.data(), pid.size())) {
            ::unlink(path_.c_str());
            ::close(fd);
            return Outcome::Unusable;
        }
        handle_ = fd;
        return Outcome::Held;
    }
    return Outcome::Unusable;
}

void ProcessLockFile::release() {
    if (!held()) return;
    const int fd = static_cast<int>(handle_);
    if (same_file(fd, path_)) ::unlink(path_.c_str());
    ::close(fd);
    handle_ = kNone;
}

}  // namespace quorvane::platform
