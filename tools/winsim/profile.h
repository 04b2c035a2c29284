#pragma once
// The parts of a simulated root that every Windows profile has, for roots made
// before they were part of a new one.

#include <filesystem>

namespace quorvane::winsim {

// Gives registry.json in `root` the keys every profile has (the per-user Run
// key), keeping all it holds; a missing file is made. Throws SimError.
void ensure_profile_keys(const std::filesystem::path& root);

}  // namespace quorvane::winsim
