#pragma once
// Registry values. The stand-in keeps them in "registry.json" in the simulated
// Windows root: {"HKEY_LOCAL_MACHINE": {"SOFTWARE\\...": {"Value": ...}}}.
// A root without that file holds the keys every user profile has (the
// per-user Run key). A member "knobs" {"access_denied": ["<hive>\\<key>", ...]}
// makes those keys refuse to be opened for writing, as a locked-down key does.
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

enum class RegistryAccess { Read, AllAccess };

// A key that already exists, opened for its values; opening never creates one.
class RegistryKey {
public:
    // Nothing, with `error` set, when the key does not exist or refuses the access.
    static std::optional<RegistryKey> open(RegistryHive hive, const std::string& key, RegistryAccess access,
                                           std::string* error = nullptr);

    // Stores a text value, replacing an earlier one. False with `error` set on failure.
    bool set_string(const std::string& name, const std::string& value, std::string* error = nullptr);
    // True when the value is gone afterwards, also when it never existed.
    bool delete_value(const std::string& name, std::string* error = nullptr);

private:
    RegistryKey(RegistryHive hive, std::string key, RegistryAccess access)
        : hive_(hive), key_(std::move(key)), access_(access) {}
    RegistryHive hive_;
    std::string key_;
    RegistryAccess access_;
};

}  // namespace quorvane::platform
