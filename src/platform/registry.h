#pragma once
// Registry values. The stand-in keeps them in "registry.json" in the simulated
// Windows root: {"HKEY_LOCAL_MACHINE": {"SOFTWARE\\...": {"Value": ...}}}.
// Key and value names compare without regard to letter case, as on Windows.
// The program is a 64-bit process, so its own view and the 64-bit view are one.

#include <filesystem>
#include <optional>
#include <string>

namespace quorvane::platform {

enum class RegistryHive { LocalMachine, CurrentUser };

// The file that holds the simulated registry; nothing without a simulated root.
std::optional<std::filesystem::path> registry_file();

// A value as text (numbers are written in decimal); nothing when the file, the
// key or the value is missing or the file cannot be read.
std::optional<std::string> registry_get_value(RegistryHive hive, const std::string& key, const std::string& name);

// Creates the key when needed and stores the text value. The file is replaced
// atomically under a lock, so concurrent writers lose nothing. False on failure.
bool registry_set_value(RegistryHive hive, const std::string& key, const std::string& name, const std::string& value);

// Removes a value; true when it is gone afterwards (also when it never existed).
bool registry_delete_value(RegistryHive hive, const std::string& key, const std::string& name);

}  // namespace quorvane::platform
