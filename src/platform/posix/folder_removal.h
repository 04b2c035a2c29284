#pragma once
// Listing an open folder, and removing a whole folder without passing through a
// link or into a mount point.

#include <sys/stat.h>

#include <string>
#include <vector>

namespace quorvane::platform::detail {

// The entry names of an open folder, "." and ".." left out; a listing that
// fails midway keeps what it read.
std::vector<std::string> entry_names(int fd);

// Removes the folder `name` of the open folder `parent_fd`, which must still be
// the folder `seen` describes, with all it holds, read-only files included. A
// link is never followed, and a mount point met inside stays with all it holds
// (and so then does the folder). True when the folder went.
bool remove_folder_at(int parent_fd, const std::string& name, const struct stat& seen);

}  // namespace quorvane::platform::detail
