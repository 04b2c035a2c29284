#pragma once
// Fixed Windows folders (C:\Windows\Temp, ...) and the user's temporary folder as
// places of the simulated machine. Every drive lives under the simulated root
// (QRVN_SIM_ROOT): C: is the root itself, any other drive X: is "drives/X" in it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::platform {

// The host folder of a Windows path such as "C:\Windows\Temp"; nothing without an
// absolute simulated root, for a text that is no absolute drive path, or for one
// that climbs with "..".
std::optional<std::filesystem::path> windows_folder(std::string_view windows_path);

// A host path inside the simulated root written as Windows would ("C:\Users\...");
// any other path as it is.
std::string windows_path_text(const std::filesystem::path& host_path);

// The drive roots of the simulated machine ("C:\", then "D:\" ... as folders under
// "drives" exist); empty without a simulated root.
std::vector<std::string> drive_roots();

// True when `folder` may have its contents deleted: it lies strictly inside the
// simulated root, is no drive root, neither is nor holds a known folder of the
// user or the system (profile, AppData, Windows, Users, ...), is not inside the
// Windows system folder (System32, SysWOW64), neither is, holds nor lies in the
// program's own data folder or its installation folder, neither is, holds nor
// lies in a folder of the user's keys (.ssh, .gnupg), and no part of it below
// the root is a link. The emptying walks and the temporary-folder lookup log the
// reason of each refusal.
bool is_cleanable_folder(const std::filesystem::path& folder);

// The user's temporary folder (TEMP, else TMP) when it is safe to empty, by
// is_cleanable_folder; nothing when unset, relative or refused (with the reason
// logged). Unlike
// system_temp_folder() it never falls back to the host's temporary folder.
std::optional<std::filesystem::path> cleanable_user_temp_folder();

}  // namespace quorvane::platform
