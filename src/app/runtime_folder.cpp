#include "app/runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace quorvane {

std::optional<std::filesystem::path> runtime_folder() {
    std::filesystem::path folder;
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg) {
        folder = std::filesystem::path(xdg) / "quorvane";
    } else {
        std::error_code ec;
        folder = std::filesystem::temp_directory_path(ec) / ("quorvane-" + std::to_string(::getuid()));
    }
    ::mkdir(folder.c_str(), 0700);
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return std::nullopt;
    if ((st.st_mode & 0077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return std::nullopt;
    return folder;
}

}  // namespace quorvane
