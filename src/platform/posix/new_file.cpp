#include "platform/new_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/posix/fd_io.h"

namespace quorvane::platform {

NewFile write_new_file(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST) return NewFile::Exists;
        if (error) *error = std::strerror(errno);
        return NewFile::Failed;
    }
    const bool written = write_all(fd, bytes.data(), bytes.size());
    const int write_err = errno;
    const bool closed = ::close(fd) == 0;
    if (written && closed) return NewFile::Created;
    if (error) *error = std::strerror(written ? errno : write_err);
    ::unlink(path.c_str());
    return NewFile::Failed;
}

std::string random_bytes(std::size_t count) {
    std::string out(count, '\0');
    std::size_t filled = 0;
    while (filled < count) {
        const ssize_t n = ::getrandom(out.data() + filled, count - filled, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "no secure random bytes");
        }
        filled += static_cast<std::size_t>(n);
    }
    return out;
}

}  // namespace quorvane::platform
