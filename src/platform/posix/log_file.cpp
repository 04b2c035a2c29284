#include "platform/log_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/posix/fd_io.h"

namespace quorvane::platform {

// Neither the folder nor the file is taken through a link: a logs folder or a
// day's file replaced by one would have the log written wherever it points.
SharedLogFile::SharedLogFile(const std::filesystem::path& path) {
    const std::filesystem::path folder_path = path.has_parent_path() ? path.parent_path() : ".";
    const int folder = ::open(folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        const int error = errno;
        if (error == ELOOP || error == ENOTDIR)
            throw std::system_error(error, std::generic_category(),
                                    "refused: " + folder_path.string() + " is a link or no folder");
        throw std::system_error(error, std::generic_category(), "cannot open " + folder_path.string());
    }
    handle_ = ::openat(folder, path.filename().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    const int error = errno;
    ::close(folder);
    if (handle_ < 0) {
        if (error == ELOOP)
            throw std::system_error(error, std::generic_category(), "refused: " + path.string() + " is a link");
        throw std::system_error(error, std::generic_category(), "cannot open " + path.string());
    }
}

SharedLogFile::~SharedLogFile() { ::close(static_cast<int>(handle_)); }

void SharedLogFile::append(std::string_view line) {
    const int fd = static_cast<int>(handle_);
    ::flock(fd, LOCK_EX);
    write_all(fd, line.data(), line.size());
    ::flock(fd, LOCK_UN);
}

}  // namespace quorvane::platform
