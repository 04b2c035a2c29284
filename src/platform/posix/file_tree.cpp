#include "platform/file_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

namespace quorvane::platform {
namespace fs = std::filesystem;

namespace {

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

[[noreturn]] void fail(int error, const fs::path& path) {
    if (error == ENOENT) throw FileVanished("[Errno 2] No such file or directory: '" + path.string() + "'");
    throw std::system_error(error, std::generic_category(), "'" + path.string() + "'");
}

// The whole file from where it stands; false with errno set on a read error.
bool read_to_end(int fd, std::string& out) {
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

std::vector<std::string> names_in(int folder_fd, const fs::path& where) {
    const int listing = ::dup(folder_fd);
    if (listing < 0) fail(errno, where);
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        const int error = errno;
        ::close(listing);
        fail(error, where);
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

void walk(int folder_fd, const fs::path& folder, const std::string& prefix,
          const std::function<void(const TreeFile&)>& visit) {
    for (const std::string& name : names_in(folder_fd, folder)) {
        const fs::path path = folder / name;
        struct stat st {};
        if (::fstatat(folder_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) fail(errno, path);
        if (S_ISDIR(st.st_mode)) {
            Fd sub(::openat(folder_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (sub.get() < 0) {
                if (errno == ELOOP || errno == ENOTDIR) continue;  // became a link meanwhile
                fail(errno, path);
            }
            walk(sub.get(), path, prefix + name + "/", visit);
        } else if (S_ISREG(st.st_mode)) {
            // O_NONBLOCK: an entry swapped for a pipe must not hang the open.
            Fd file(::openat(folder_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            if (file.get() < 0) {
                if (errno == ELOOP) continue;
                fail(errno, path);
            }
            struct stat opened {};
            if (::fstat(file.get(), &opened) != 0) fail(errno, path);
            if (!S_ISREG(opened.st_mode)) continue;
            TreeFile entry;
            entry.relative_path = prefix + name;
            entry.modified = opened.st_mtime;
            if (!read_to_end(file.get(), entry.bytes)) fail(errno, path);
            visit(entry);
        }
    }
}

}  // namespace

void for_each_regular_file(const fs::path& root, const std::function<void(const TreeFile&)>& visit) {
    Fd folder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) fail(errno, root);
    walk(folder.get(), root, "", visit);
}

}  // namespace quorvane::platform
