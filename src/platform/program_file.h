#pragma once
// Program files: one that arrived as a download, and the running program's own.

#include <filesystem>
#include <optional>
#include <string>

namespace quorvane::platform {

// Makes a downloaded or extracted setup program startable by its owner (on
// Windows any .exe is). False with `error` set when that cannot be done.
bool make_program_startable(const std::filesystem::path& program, std::string* error = nullptr);

// The running program's own executable, links resolved; nothing unless it is a
// regular file.
std::optional<std::filesystem::path> running_program_file();

}  // namespace quorvane::platform
