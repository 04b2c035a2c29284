#pragma once
// Opening a folder of the simulated machine for emptying (shared by the tree walk
// and the folder lookups).

#include <filesystem>

namespace quorvane::platform::detail {

enum class FolderOpen { Opened, Missing, Refused };

// Opens `folder` read-only as a directory when is_cleanable_folder allows it,
// naming each part below the simulated root relative to the one before and
// refusing links, so the folder reached is the one named. `fd` is set only when
// the result is Opened.
FolderOpen open_cleanable_folder(const std::filesystem::path& folder, int& fd);

}  // namespace quorvane::platform::detail
