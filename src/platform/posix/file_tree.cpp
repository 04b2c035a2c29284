#include "platform/file_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>
#include <utility>

namespace quorvane::platform {
namespace fs = std::filesystem;

class FolderHandle {
public:
    FolderHandle(int fd, fs::path path) : fd_(fd), path_(std::move(path)) {}
    ~FolderHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    int fd() const { return fd_; }
    const fs::path& path() const { return path_; }

private:
    int fd_;
    fs::path path_;
};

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
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

[[noreturn]] void fail(int error, const fs::path& path) {
    if (error == ENOENT) throw FileVanished("[Errno 2] No such file or directory: '" + path.string() + "'");
    throw std::system_error(error, std::generic_category(), "'" + path.string() + "'");
}

constexpr int FOLDER_FLAGS = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The names in an open folder, from its start, without "." and "..".
std::vector<std::string> names_in(int folder_fd, const fs::path& where, bool first_only = false) {
    const int listing = ::dup(folder_fd);
    if (listing < 0) fail(errno, where);
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        const int error = errno;
        ::close(listing);
        fail(error, where);
    }
    ::rewinddir(dir);  // the position is shared with every other duplicate of the folder's descriptor
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        names.push_back(name);
        if (first_only) break;
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

void walk(int folder_fd, const fs::path& folder, const std::string& prefix,
          const std::shared_ptr<const FolderHandle>& root, std::vector<TreeFile>& out) {
    for (const std::string& name : names_in(folder_fd, folder)) {
        const fs::path path = folder / name;
        struct stat st {};
        if (::fstatat(folder_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) fail(errno, path);
        if (S_ISDIR(st.st_mode)) {
            Fd sub(::openat(folder_fd, name.c_str(), FOLDER_FLAGS));
            if (sub.get() < 0) {
                if (errno == ELOOP || errno == ENOTDIR) continue;  // became a link meanwhile
                fail(errno, path);
            }
            walk(sub.get(), path, prefix + name + "/", root, out);
        } else if (S_ISREG(st.st_mode)) {
            TreeFile file;
            file.relative_path = prefix + name;
            file.modified = st.st_mtime;
            file.size = static_cast<std::uint64_t>(st.st_size);
            file.root = root;
            out.push_back(std::move(file));
        }
    }
}

class PosixTreeFile final : public OpenTreeFile {
public:
    PosixTreeFile(int fd, fs::path path) : fd_(fd), path_(std::move(path)) {}
    std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size) override {
        for (;;) {
            const ssize_t n = ::pread(fd_.get(), buffer, size, static_cast<off_t>(offset));
            if (n >= 0) return static_cast<std::size_t>(n);
            if (errno != EINTR) fail(errno, path_);
        }
    }

private:
    Fd fd_;
    fs::path path_;
};

}  // namespace

std::unique_ptr<OpenTreeFile> TreeFile::open() const {
    if (!root) throw std::logic_error("a tree file without its folder");
    const fs::path path = root->path() / relative_path;
    std::optional<Fd> folder;  // each level below the root, opened in turn
    int at = root->fd();
    std::size_t start = 0;
    for (std::size_t slash; (slash = relative_path.find('/', start)) != std::string::npos; start = slash + 1) {
        const std::string level = relative_path.substr(start, slash - start);
        Fd next(::openat(at, level.c_str(), FOLDER_FLAGS));
        if (next.get() < 0) {
            if (errno == ELOOP || errno == ENOTDIR) return nullptr;
            fail(errno, path);
        }
        folder.emplace(next.release());
        at = folder->get();
    }
    // O_NONBLOCK: an entry swapped for a pipe must not hang the open.
    Fd file(::openat(at, relative_path.c_str() + start, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno == ELOOP) return nullptr;
        fail(errno, path);
    }
    struct stat st {};
    if (::fstat(file.get(), &st) != 0) fail(errno, path);
    if (!S_ISREG(st.st_mode)) return nullptr;
    return std::make_unique<PosixTreeFile>(file.release(), path);
}

FolderTree::FolderTree(const fs::path& root) : path_(root) {
    Fd folder(::open(root.c_str(), FOLDER_FLAGS));
    if (folder.get() >= 0) {
        kind_ = Kind::Folder;
        root_ = std::make_shared<const FolderHandle>(folder.release(), root);
        return;
    }
    const int error = errno;
    struct stat st {};
    if (error == ENOENT || ::lstat(root.c_str(), &st) != 0) {
        if (error == ENOENT || errno == ENOENT || errno == ENOTDIR) return;  // Missing
        fail(error, root);
    }
    if (S_ISLNK(st.st_mode)) kind_ = Kind::Link;
    else if (!S_ISDIR(st.st_mode))
        kind_ = Kind::NotAFolder;
    else
        fail(error, root);
}

bool FolderTree::has_entries() const { return root_ && !names_in(root_->fd(), path_, true).empty(); }

std::vector<TreeFile> FolderTree::regular_files() const {
    std::vector<TreeFile> files;
    if (root_) walk(root_->fd(), path_, "", root_, files);
    return files;
}

}  // namespace quorvane::platform
