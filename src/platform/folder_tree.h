#pragma once
// Measuring and emptying folder trees without ever passing through a link: the
// walk holds each folder open and names entries relative to it, so a link or a
// mount point met anywhere is never entered, and nothing outside the folder is
// touched even when the tree changes during the walk.

#include <cstdint>
#include <filesystem>
#include <functional>

namespace quorvane::platform {

// Asked between entries; true ends the walk early.
using StopRequested = std::function<bool()>;

// Bytes of the regular files under `folder` (their lengths; a file with several
// names inside the tree counts once). Links add nothing and are not entered, nor
// are mount points (another file system, or a folder of the same one mounted there). Entries that cannot be read count
// nothing; a missing folder, or one refused by is_cleanable_folder, gives 0.
std::int64_t folder_tree_size(const std::filesystem::path& folder, const StopRequested& stop = {});

// Deletes what it can below `folder` and keeps the folder itself. Links are removed
// as links; read-only files, mount points with all they hold and whatever the
// system refuses remain. Returns the bytes really freed: the length of each removed file
// whose last name went. `stop` is asked only between the folder's own entries, so
// an entry is always finished once begun. A folder refused by is_cleanable_folder
// frees 0 and is not touched.
std::int64_t clear_folder_tree(const std::filesystem::path& folder, const StopRequested& stop = {});

}  // namespace quorvane::platform
