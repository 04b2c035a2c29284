#pragma once
// Starting a program that arrived as a downloaded file.

#include <filesystem>
#include <string>

namespace quorvane::platform {

// Makes a downloaded or extracted setup program startable by its owner (on
// Windows any .exe is). False with `error` set when that cannot be done.
bool make_program_startable(const std::filesystem::path& program, std::string* error = nullptr);

}  // namespace quorvane::platform
