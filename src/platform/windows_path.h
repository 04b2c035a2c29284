#pragma once
// The parts of an absolute Windows drive path, read the same way by both bodies.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::platform {

struct WindowsDrivePath {
    char drive = 'C';                // upper case
    std::vector<std::string> parts;  // below the drive root, "." and empty parts left out
};

// "X:\a\b" as its drive and parts; nothing for a text that is no absolute drive path,
// for a part that climbs with "..", or for one holding a '/'.
std::optional<WindowsDrivePath> split_windows_drive_path(std::string_view windows_path);

}  // namespace quorvane::platform
