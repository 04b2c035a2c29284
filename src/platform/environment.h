#pragma once
// Environment folders (APPDATA, LOCALAPPDATA, TEMP, SystemRoot, ...).

#include <optional>
#include <string>

namespace quorvane::platform {

// The value of an environment variable; nothing when it is unset or empty.
std::optional<std::string> environment_folder(const std::string& name);

}  // namespace quorvane::platform
