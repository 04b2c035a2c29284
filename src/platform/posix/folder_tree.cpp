#include "platform/folder_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix/cleanable_folder.h"
#include "platform/posix/folder_removal.h"

namespace quorvane::platform {
namespace {

// Deep trees keep only this many folders open; a closed one is reopened through
// ".." of its child and must still be the same folder.
constexpr std::size_t kOpenLevels = 64;

struct Level {
    int fd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
    std::optional<std::uint64_t> mount;  // nothing: unknown, so no folder below is entered
    std::string name;                    // in the parent folder
    std::vector<std::string> names;
    std::size_t next = 0;
};

// The mount an open folder belongs to; nothing when the system cannot say. A
// folder of the same file system mounted elsewhere has the same device number,
// so only this tells it apart.
std::optional<std::uint64_t> mount_of(int fd) {
    struct statx stx {};
    if (::statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &stx) != 0) return std::nullopt;
    if (!(stx.stx_mask & STATX_MNT_ID)) return std::nullopt;
    return stx.stx_mnt_id;
}

bool reopen_parent(int child_fd, Level& parent) {
    const int fd = ::openat(child_fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_dev != parent.dev || st.st_ino != parent.ino) {
        ::close(fd);  // the tree was moved under us: stop rather than act elsewhere
        return false;
    }
    parent.fd = fd;
    return true;
}

// Depth-first walk of the tree under `top_fd` (taken over). `on_entry(dir, name, st)`
// gets every entry that is not a folder to enter: files, links, other kinds and
// mount points, of another file system or of the same one. `on_folder_done(parent, name)` follows the
// contents of each entered folder below the top. `stop` is asked before each entry
// of the top folder, and before every entry when `stop_anywhere`.
template <class OnEntry, class OnFolderDone>
void walk_tree(int top_fd, const StopRequested& stop, bool stop_anywhere, OnEntry on_entry,
               OnFolderDone on_folder_done) {
    struct stat top {};
    const auto top_mount = mount_of(top_fd);
    if (::fstat(top_fd, &top) != 0) {
        ::close(top_fd);
        return;
    }
    std::vector<Level> levels;
    levels.push_back(Level{top_fd, top.st_dev, top.st_ino, top_mount, {}, detail::entry_names(top_fd)});
    while (!levels.empty()) {
        Level& cur = levels.back();
        if (cur.next == cur.names.size()) {
            if (levels.size() == 1) break;
            Level& parent = levels[levels.size() - 2];
            if (parent.fd < 0 && !reopen_parent(cur.fd, parent)) break;
            const std::string name = std::move(cur.name);
            ::close(cur.fd);
            levels.pop_back();
            on_folder_done(levels.back().fd, name.c_str());
            continue;
        }
        if (stop && (stop_anywhere || levels.size() == 1) && stop()) break;
        const std::string name = cur.names[cur.next++];
        struct stat st {};
        if (::fstatat(cur.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISDIR(st.st_mode) || st.st_dev != cur.dev) {
            on_entry(cur.fd, name.c_str(), st);
            continue;
        }
        const int child = ::openat(cur.fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0) continue;
        struct stat opened {};
        if (::fstat(child, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
            ::close(child);  // swapped between the look and the open
            continue;
        }
        // A mount point (or a folder whose mount cannot be told) is left as it is.
        if (const auto mount = mount_of(child); !mount || mount != cur.mount) {
            ::close(child);
            on_entry(cur.fd, name.c_str(), st);
            continue;
        }
        levels.push_back(Level{child, st.st_dev, st.st_ino, cur.mount, name, detail::entry_names(child)});
        if (levels.size() > kOpenLevels) {
            Level& far = levels[levels.size() - 1 - kOpenLevels];
            if (far.fd >= 0) {
                ::close(far.fd);
                far.fd = -1;
            }
        }
    }
    for (const auto& level : levels) {
        if (level.fd >= 0) ::close(level.fd);
    }
}

// Windows refuses to delete a file that carries the read-only attribute; on the
// simulated machine a file without any write permission stands for it.
bool read_only(const struct stat& st) { return S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0; }

}  // namespace

std::int64_t folder_tree_size(const std::filesystem::path& folder, const StopRequested& stop) {
    int fd = -1;
    if (detail::open_cleanable_folder(folder, fd) != detail::FolderOpen::Opened) return 0;
    std::int64_t total = 0;
    std::set<std::pair<dev_t, ino_t>> linked;  // files with several names count once
    walk_tree(
        fd, stop, true,
        [&](int, const char*, const struct stat& st) {
            if (!S_ISREG(st.st_mode)) return;
            if (st.st_nlink > 1 && !linked.emplace(st.st_dev, st.st_ino).second) return;
            total += st.st_size;
        },
        [](int, const char*) {});
    return total;
}

std::int64_t clear_folder_tree(const std::filesystem::path& folder, const StopRequested& stop) {
    int fd = -1;
    if (detail::open_cleanable_folder(folder, fd) != detail::FolderOpen::Opened) return 0;
    std::int64_t freed = 0;
    walk_tree(
        fd, stop, false,
        [&](int dir, const char* name, const struct stat& st) {
            if (S_ISDIR(st.st_mode) || read_only(st)) return;  // a mount point stays, and so does what it holds
            if (::unlinkat(dir, name, 0) != 0) return;
            // Bytes are freed only when the file's last name goes.
            if (S_ISREG(st.st_mode) && st.st_nlink <= 1) freed += st.st_size;
        },
        [](int parent, const char* name) { ::unlinkat(parent, name, AT_REMOVEDIR); });
    return freed;
}

namespace detail {

std::vector<std::string> entry_names(int fd) {
    std::vector<std::string> names;
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return names;
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const char* n = entry->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
        names.emplace_back(n);
    }
    ::closedir(dir);
    return names;
}

bool remove_folder_at(int parent_fd, const std::string& name, const struct stat& seen) {
    const int fd = ::openat(parent_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat opened {};
    const auto mount = mount_of(fd);
    if (::fstat(fd, &opened) != 0 || opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino || !mount ||
        mount != mount_of(parent_fd)) {
        ::close(fd);  // swapped since it was looked at, or itself a mount point
        return false;
    }
    walk_tree(
        fd, {}, false,
        [](int dir, const char* entry, const struct stat& st) {
            if (!S_ISDIR(st.st_mode)) ::unlinkat(dir, entry, 0);  // a mount point stays
        },
        [](int parent, const char* entry) { ::unlinkat(parent, entry, AT_REMOVEDIR); });
    return ::unlinkat(parent_fd, name.c_str(), AT_REMOVEDIR) == 0;
}

}  // namespace detail

}  // namespace quorvane::platform
