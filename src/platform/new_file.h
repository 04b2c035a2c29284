#pragma once
// Files that must be new: created only where nothing exists yet (a link is
// never followed), and secure random bytes for their names.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace quorvane::platform {

enum class NewFile { Created, Exists, Failed };

// Creates `path` owner-only, writes all of `bytes` and closes it. Exists when
// something is already there; Failed with `error` set otherwise, and a file
// that could not be written whole is removed again.
NewFile write_new_file(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);

// Bytes from the system's secure random source. Throws std::system_error.
std::string random_bytes(std::size_t count);

}  // namespace quorvane::platform
