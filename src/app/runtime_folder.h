#pragma once
// The per-user runtime folder (mode 0700) that holds the program's lock files.

#include <filesystem>
#include <optional>

namespace quorvane {

// XDG_RUNTIME_DIR/quorvane, else the temporary folder's quorvane-<uid>;
// created owner-only when missing. Nothing when it cannot be made or is not ours.
std::optional<std::filesystem::path> runtime_folder();

}  // namespace quorvane
