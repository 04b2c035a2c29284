#pragma once
// Environment folders (APPDATA, LOCALAPPDATA, TEMP, SystemRoot, ...).

#include <optional>
#include <string>

namespace quorvane::platform {

// The value of an environment variable; nothing when it is unset or empty.
std::optional<std::string> environment_folder(const std::string& name);
// The user's home folder: USERPROFILE, else HOME; nothing when neither is set.
std::optional<std::string> user_home_folder();

}  // namespace quorvane::platform
