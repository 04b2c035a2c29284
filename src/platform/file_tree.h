#pragma once
// Reading every regular file below a folder without following links: a link
// planted in the folder, or put in the folder's place, could otherwise hand
// over any file of the user.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvane::platform {

// A file that was listed but had gone by the time it was opened; the text names it.
class FileVanished : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FolderHandle;

// A listed file, opened again only when read, so a walk holds no descriptor per file.
class OpenTreeFile {
public:
    virtual ~OpenTreeFile() = default;
    // Up to `size` bytes from `offset`; 0 at the end. Throws std::system_error.
    virtual std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size) = 0;
};

struct TreeFile {
    std::string relative_path;  // folder levels joined by "/"
    std::time_t modified = 0;   // as listed
    std::uint64_t size = 0;     // as listed

    // Opens the file from the walked folder, following no link on the way. Null when
    // the entry is no longer a regular file; throws FileVanished when it went, or
    // std::system_error.
    std::unique_ptr<OpenTreeFile> open() const;

    std::shared_ptr<const FolderHandle> root;
};

// A folder opened once, itself not through a link, and walked from that opening.
class FolderTree {
public:
    enum class Kind { Missing, Link, NotAFolder, Folder };

    // Throws std::system_error when the folder exists but cannot be opened.
    explicit FolderTree(const std::filesystem::path& root);

    Kind kind() const { return kind_; }
    // At least one entry of any kind directly inside the folder.
    bool has_entries() const;
    // Every regular file at any depth, in name order, a folder's subfolders walked
    // where they sort. Links, devices, pipes and sockets are left out, and no link is
    // followed on the way down. Throws FileVanished, or std::system_error for a
    // folder that cannot be read. Empty unless the folder was opened.
    std::vector<TreeFile> regular_files() const;

private:
    std::filesystem::path path_;
    Kind kind_ = Kind::Missing;
    std::shared_ptr<const FolderHandle> root_;
};

}  // namespace quorvane::platform
