#include "platform/log_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/posix/fd_io.h"

namespace quorvane::platform {

SharedLogFile::SharedLogFile(const std::filesystem::path& path)
    : fd_(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600)) {
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + path.string());
}

SharedLogFile::~SharedLogFile() { ::close(fd_); }

void SharedLogFile::append(std::string_view line) {
    ::flock(fd_, LOCK_EX);
    write_all(fd_, line.data(), line.size());
    ::flock(fd_, LOCK_UN);
}

}  // namespace quorvane::platform
