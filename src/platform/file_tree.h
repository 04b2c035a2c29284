#pragma once
// Reading every regular file below a folder without following links: a link
// planted in the folder could otherwise hand over any file of the user.

#include <ctime>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

namespace quorvane::platform {

struct TreeFile {
    std::string relative_path;  // folder levels joined by "/"
    std::string bytes;          // as the file stood when read
    std::time_t modified = 0;
};

// A file that was listed but had gone by the time it was opened; the text names it.
class FileVanished : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Calls `visit` for every regular file at any depth below `root`, in name order,
// a folder's subfolders walked where they sort. Links, devices, pipes and
// sockets are skipped, and no link is followed on the way down. Throws
// FileVanished, or std::system_error for a folder or file that cannot be read.
void for_each_regular_file(const std::filesystem::path& root, const std::function<void(const TreeFile&)>& visit);

}  // namespace quorvane::platform
