#include "platform/windows_folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <iterator>

#include <spdlog/spdlog.h>

#include "base/app_state.h"
#include "base/config.h"
#include "platform/app_dir.h"
#include "platform/environment.h"
#include "platform/host_root.h"
#include "platform/posix/cleanable_folder.h"
#include "platform/windows_path.h"

namespace quorvane::platform {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kOtherDrives = "drives";

// `path` without "." parts, ".." resolved and no trailing separator.
fs::path normal(const fs::path& path) {
    fs::path out = path.lexically_normal();
    if (!out.has_filename() && out.has_parent_path() && out != out.root_path()) out = out.parent_path();
    return out;
}

bool is_prefix(const fs::path& a, const fs::path& b) {
    auto ai = a.begin(), bi = b.begin();
    for (; ai != a.end(); ++ai, ++bi) {
        if (bi == b.end() || *ai != *bi) return false;
    }
    return true;
}

// The root as given and as the file system resolves it; a path may name it either way.
std::vector<fs::path> root_forms() {
    const auto root = simulated_root();
    if (!root) return {};
    std::vector<fs::path> forms{normal(*root)};
    std::error_code ec;
    auto resolved = fs::weakly_canonical(*root, ec);
    if (!ec && normal(resolved) != forms.front()) forms.push_back(normal(resolved));
    return forms;
}

// `path` relative to the simulated root; nothing when it is not absolute or lies outside.
std::optional<fs::path> inside_root(const fs::path& path, const std::vector<fs::path>& roots) {
    if (!path.is_absolute()) return std::nullopt;
    const fs::path p = normal(path);
    for (const auto& root : roots) {
        if (!is_prefix(root, p)) continue;
        return p.lexically_relative(root);
    }
    return std::nullopt;
}

// Splits a path below the root into the drive's own part: "drives/D/x" -> "x".
// Nothing when the path is a drive root or the folder holding the other drives.
std::optional<fs::path> within_drive(const fs::path& rel) {
    if (rel.empty() || rel == ".") return std::nullopt;
    auto it = rel.begin();
    if (*it != kOtherDrives) return rel;
    if (++it == rel.end() || ++it == rel.end()) return std::nullopt;
    fs::path inner;
    for (; it != rel.end(); ++it) inner /= *it;
    return inner;
}

// Folders of every drive and profile that are never emptied, nor anything above them.
bool is_fixed_known_folder_or_above(const fs::path& inner) {
    static const std::array<fs::path, 6> system{"Users",       "Windows",     "Program Files", "Program Files (x86)",
                                                "ProgramData", "Users/Public"};
    static const std::array<fs::path, 11> profile{"AppData",  "AppData/Local", "AppData/Roaming", "AppData/LocalLow",
                                                  "Desktop",  "Documents",     "Downloads",       "Music",
                                                  "Pictures", "Videos",        "Favorites"};
    for (const auto& known : system) {
        if (is_prefix(inner, known)) return true;
    }
    auto it = inner.begin();
    if (*it != "Users") return false;
    if (++it == inner.end() || ++it == inner.end()) return true;  // "Users/<name>" is a profile
    fs::path in_profile;
    for (; it != inner.end(); ++it) in_profile /= *it;
    return std::any_of(profile.begin(), profile.end(), [&](const fs::path& k) { return is_prefix(in_profile, k); });
}

// Folders of the system that a drive's Windows folder holds and that are never
// emptied, nor anything inside them.
bool is_in_system_folder(const fs::path& rel, const fs::path& inner, const std::optional<fs::path>& system_root) {
    for (const char* name : {"System32", "SysWOW64"}) {
        if (is_prefix(fs::path("Windows") / name, inner)) return true;
        if (system_root && is_prefix(*system_root / name, rel)) return true;
    }
    return false;
}

// Folders that hold the user's private keys; never emptied, nor anything holding them.
constexpr std::array<const char*, 2> kKeyFolders{".ssh", ".gnupg"};

// The refusals of is_cleanable_folder that need no look at the disk, as the
// reason given in the log; the folder's part below the simulated root when
// none applies.
std::optional<fs::path> lexically_cleanable(const fs::path& folder, std::string& refusal) {
    const auto roots = root_forms();
    if (roots.empty()) {
        refusal = "there is no simulated Windows root";
        return std::nullopt;
    }
    const auto rel = inside_root(folder, roots);
    if (!rel) {
        refusal = "it lies outside the simulated Windows root";
        return std::nullopt;
    }
    const auto inner = within_drive(*rel);
    if (!inner) {
        refusal = "it is a drive root";
        return std::nullopt;
    }
    if (is_fixed_known_folder_or_above(*inner)) {
        refusal = "it is or holds a folder of the user or the system";
        return std::nullopt;
    }
    for (const char* name : {"USERPROFILE", "HOME", "APPDATA", "LOCALAPPDATA", "SystemRoot", "windir", "ProgramData",
                             "ProgramFiles", "PUBLIC"}) {
        const auto value = environment_folder(name);
        const auto known = value ? inside_root(*value, roots) : std::nullopt;
        if (known && is_prefix(*rel, *known)) {
            refusal = std::string("it is or holds the folder named by ") + name;
            return std::nullopt;
        }
    }
    std::optional<fs::path> system_root;
    if (const auto value = environment_folder("SystemRoot")) system_root = inside_root(*value, roots);
    if (is_in_system_folder(*rel, *inner, system_root)) {
        refusal = "it is or lies in the Windows system folder";
        return std::nullopt;
    }
    for (const auto& part : *rel) {
        for (const char* keys : kKeyFolders) {
            if (part == keys) {
                refusal = std::string("it is or lies in a folder of the user's keys (") + keys + ")";
                return std::nullopt;
            }
        }
    }
    // The program's own store and logs are never swept, whatever lies above them.
    if (const auto roaming = roaming_app_data_folder(); !roaming.empty()) {
        const auto own = inside_root(fs::path(roaming) / Config::APP_COMPANY / AppConstants::APP_FOLDER, roots);
        if (own && (is_prefix(*rel, *own) || is_prefix(*own, *rel))) {
            refusal = "it is, holds or lies in the program's own data folder";
            return std::nullopt;
        }
    }
    // Nor the programs themselves.
    if (const auto install = inside_root(get_app_dir(), roots);
        install && (is_prefix(*rel, *install) || is_prefix(*install, *rel))) {
        refusal = "it is, holds or lies in the program's installation folder";
        return std::nullopt;
    }
    return rel;
}

// Follows `rel` down from the simulated root, never through a link. Missing is told
// apart from refused so a lookup may name a folder that does not exist yet.
detail::FolderOpen open_below_root(const fs::path& rel, int& fd) {
    std::error_code ec;
    const auto root = simulated_root();
    if (!root) return detail::FolderOpen::Refused;
    int dir = ::open(fs::weakly_canonical(*root, ec).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return errno == ENOENT ? detail::FolderOpen::Missing : detail::FolderOpen::Refused;
    for (const auto& part : rel) {
        const int next = ::openat(dir, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int err = errno;
        ::close(dir);
        if (next < 0) return err == ENOENT ? detail::FolderOpen::Missing : detail::FolderOpen::Refused;
        dir = next;
    }
    fd = dir;
    return detail::FolderOpen::Opened;
}

// Opens `folder` as open_cleanable_folder does; `refusal` says why when it is refused.
detail::FolderOpen open_checked(const fs::path& folder, int& fd, std::string& refusal) {
    const auto rel = lexically_cleanable(folder, refusal);
    if (!rel) return detail::FolderOpen::Refused;
    int opened = -1;
    const auto result = open_below_root(*rel, opened);
    if (result == detail::FolderOpen::Refused) refusal = "a part of it is a link or cannot be opened";
    if (result != detail::FolderOpen::Opened) return result;
    for (const char* keys : kKeyFolders) {
        struct stat st {};
        if (::fstatat(opened, keys, &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) {
            ::close(opened);
            refusal = std::string("it holds a folder of the user's keys (") + keys + ")";
            return detail::FolderOpen::Refused;
        }
    }
    fd = opened;
    return result;
}

}  // namespace

namespace detail {

FolderOpen open_cleanable_folder(const fs::path& folder, int& fd) {
    std::string refusal;
    const auto result = open_checked(folder, fd, refusal);
    if (result == FolderOpen::Refused) spdlog::warn("Cleaner: {} is not emptied: {}", folder.string(), refusal);
    return result;
}

}  // namespace detail

std::optional<fs::path> windows_folder(std::string_view windows_path) {
    const auto root = simulated_root();
    const auto split = split_windows_drive_path(windows_path);
    if (!root || !split) return std::nullopt;
    fs::path out = *root;
    if (split->drive != 'C') out = out / std::string(kOtherDrives) / std::string(1, split->drive);
    for (const std::string& part : split->parts) out /= part;
    return out;
}

std::string windows_path_text(const fs::path& host_path) {
    const auto rel = inside_root(host_path, root_forms());
    if (!rel) return host_path.string();
    std::string drive = "C:";
    auto it = rel->begin();
    if (it != rel->end() && *it == kOtherDrives && std::next(it) != rel->end()) {
        drive = std::next(it)->string() + ":";
        std::advance(it, 2);
    }
    std::string text = drive + "\\";
    for (bool first = true; it != rel->end(); ++it) {
        if (*it == ".") continue;
        if (!first) text += '\\';
        text += it->string();
        first = false;
    }
    return text;
}

std::vector<std::string> drive_roots() {
    const auto root = simulated_root();
    if (!root) return {};
    std::vector<std::string> roots{"C:\\"};
    for (char letter = 'D'; letter <= 'Z'; ++letter) {
        std::error_code ec;
        if (fs::is_directory(*root / std::string(kOtherDrives) / std::string(1, letter), ec))
            roots.push_back(std::string(1, letter) + ":\\");
    }
    return roots;
}

namespace {

// Whether `folder` may be emptied; `refusal` says why not.
bool cleanable(const fs::path& folder, std::string& refusal) {
    int fd = -1;
    const auto opened = open_checked(folder, fd, refusal);
    if (opened == detail::FolderOpen::Opened) ::close(fd);
    return opened != detail::FolderOpen::Refused;
}

}  // namespace

bool is_cleanable_folder(const fs::path& folder) {
    std::string refusal;
    return cleanable(folder, refusal);
}

std::optional<fs::path> cleanable_user_temp_folder() {
    for (const char* name : {"TEMP", "TMP"}) {
        const auto value = environment_folder(name);
        if (!value) continue;
        std::string refusal;
        if (!cleanable(*value, refusal)) {
            spdlog::warn("Cleaner: the temporary folder {} is not emptied: {}", *value, refusal);
            return std::nullopt;
        }
        return normal(*value);
    }
    return std::nullopt;
}

}  // namespace quorvane::platform
