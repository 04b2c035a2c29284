#include "platform/named_mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/window_messages.h"

namespace quorvane::platform {
namespace {

// "Global\Name" and other separators become a plain file name.
std::string file_name_for(const std::string& name) {
    std::string out = "mutex-";
    for (char c : name) out += (c == '\\' || c == '/' || c == '\0') ? '_' : c;
    if (out == "mutex-." || out == "mutex-..") out += "_";
    return out + ".lock";
}

}  // namespace

NamedMutex::NamedMutex(const std::string& name) {
    const auto path = window_runtime_folder() / file_name_for(name);
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "cannot open mutex " + name);
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        owned_ = true;
    } else if (errno != EWOULDBLOCK) {
        const int err = errno;
        ::close(fd_);
        fd_ = -1;
        throw std::system_error(err, std::generic_category(), "cannot take mutex " + name);
    }
}

NamedMutex::~NamedMutex() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace quorvane::platform
