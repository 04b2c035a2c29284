#include "platform/log_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/posix/fd_io.h"

namespace quorvane::platform {

SharedLogFile::SharedLogFile(const std::filesystem::path& path)
    : handle_(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600)) {
    if (handle_ < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + path.string());
}

SharedLogFile::~SharedLogFile() { ::close(static_cast<int>(handle_)); }

void SharedLogFile::append(std::string_view line) {
    const int fd = static_cast<int>(handle_);
    ::flock(fd, LOCK_EX);
    write_all(fd, line.data(), line.size());
    ::flock(fd, LOCK_UN);
}

}  // namespace quorvane::platform
