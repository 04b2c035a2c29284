#pragma once
// The simulated machine's installation of the program and the store's system
// events, for the tests of the settings tabs and what they drive.

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "base/app_state.h"
#include "base/config.h"
#include "core/database/database.h"
#include "platform/program_file.h"
#include "platform/registry.h"

namespace quorvane::test {

inline std::string uninstall_key(bool wow6432 = false) {
    return std::string(wow6432 ? "SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
                               : "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") +
           AppConstants::APP_REG_NAME;
}

// Installs the running test program as the main executable: a link named like
// it in "C:\Program Files\Quorvane" of the active simulated root, named by the
// installer's Uninstall entry (with a trailing backslash, as installers write
// it). Returns the link.
inline std::filesystem::path install_running_program(
    const std::filesystem::path& sim_root, platform::RegistryHive hive = platform::RegistryHive::LocalMachine) {
    const auto folder = sim_root / "Program Files" / "Quorvane";
    std::filesystem::create_directories(folder);
    const auto link = folder / "Quorvane";
    std::error_code ec;
    std::filesystem::remove(link, ec);
    std::filesystem::create_symlink(*platform::running_program_file(), link);
    platform::registry_set_value(hive, uninstall_key(), "InstallLocation", "C:\\Program Files\\Quorvane\\");
    return link;
}

using SystemEvent = std::tuple<std::string, std::string, std::string>;  // level, message, context

inline std::vector<SystemEvent> system_events(Database& store) {
    std::vector<SystemEvent> events;
    for (const auto& row : store.fetch_pending_logs({"log_level", "error_message", "context"}, "system_logs"))
        events.emplace_back(sql_text(row[0]).value_or(""), sql_text(row[1]).value_or(""),
                            sql_text(row[2]).value_or(""));
    return events;
}

}  // namespace quorvane::test
