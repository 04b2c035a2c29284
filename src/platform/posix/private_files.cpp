#include "platform/private_files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/environment.h"

namespace quorvane::platform {

std::filesystem::path system_temp_folder() {
    for (const char* name : {"TEMP", "TMP"}) {
        if (auto value = environment_folder(name)) return *value;
    }
    std::error_code ec;
    auto path = std::filesystem::temp_directory_path(ec);
    return ec ? std::filesystem::path("/tmp") : path;
}

std::optional<std::filesystem::path> make_private_folder(const std::filesystem::path& parent, const std::string& prefix,
                                                         std::string* error) {
    std::string pattern = (parent / (prefix + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {  // mode 0700
        if (error) *error = std::strerror(errno);
        return std::nullopt;
    }
    return std::filesystem::path(pattern);
}

bool rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to, std::string* error,
                       bool* exists) {
    if (exists) *exists = false;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    int err = errno;
    if (err == EINVAL || err == ENOSYS) {
        // File systems without the flag: a hard link fails on an existing name just as well.
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return true;
        }
        err = errno;
    }
    if (exists) *exists = (err == EEXIST);
    if (error) *error = std::strerror(err);
    return false;
}

std::FILE* create_new_file(const std::filesystem::path& path, std::string* error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error) *error = std::strerror(errno);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        if (error) *error = std::strerror(errno);
        ::close(fd);
        ::unlink(path.c_str());
    }
    return file;
}

bool ensure_private_folder(const std::filesystem::path& folder, std::string* error) {
    const auto fail = [&](const std::string& why) {
        if (error) *error = folder.string() + ": " + why;
        return false;
    };
    if (folder.empty()) return fail("no folder given");
    std::error_code ec;
    if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), ec);
    if (ec) return fail(ec.message());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return fail(std::strerror(errno));
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) return fail(std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) return fail("not a folder");
    if (st.st_uid != ::geteuid()) return fail("owned by another user");
    // Only the rights of others go: a folder its owner made read-only stays so.
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), st.st_mode & 0700) != 0) return fail(std::strerror(errno));
    return true;
}

bool make_owner_only(const std::filesystem::path& path, std::string* error) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return true;
        if (error) *error = path.string() + ": " + std::strerror(errno);
        return false;
    }
    if ((st.st_mode & 077) == 0) return true;
    // Only the rights of others go: a file its owner made read-only stays so.
    if (S_ISLNK(st.st_mode) || ::fchmodat(AT_FDCWD, path.c_str(), st.st_mode & 0700, AT_SYMLINK_NOFOLLOW) != 0) {
        if (error) *error = path.string() + ": " + (S_ISLNK(st.st_mode) ? "a link" : std::strerror(errno));
        return false;
    }
    return true;
}

bool create_private_file_if_missing(const std::filesystem::path& path, std::string* error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    if (errno == EEXIST) return true;
    if (error) *error = path.string() + ": " + std::strerror(errno);
    return false;
}

}  // namespace quorvane::platform
