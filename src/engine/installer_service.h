#pragma once
// Installs one downloaded driver package by its kind: an INF through pnputil, a
// setup program with one silent switch, a ZIP or CAB by unpacking it into a
// private folder and installing the INFs inside. Every command goes through the
// hidden command runner.

#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/safe_unzip.h"
#include "engine/tool_runner.h"
#include "engine/update_callbacks.h"
#include "engine/update_record.h"
#include "platform/private_temp_folder.h"

namespace quorvane {

struct InstallResult {
    bool success = false;
    std::optional<std::string> oem_name;     // published INF name ("oem<digits>.inf")
    std::optional<std::string> fail_reason;  // set exactly when success is false
    bool reboot_required = false;            // the install exited with ToolExitCodes::REBOOT_REQUIRED

    bool operator==(const InstallResult&) const = default;
};

// A package refused before or while unpacking; its text is the failure reason.
class InstallError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class InstallerService {
public:
    static inline const std::set<std::string> ALLOWED_SILENT_FLAGS{"-s",     "/S",      "/s",         "/qn",
                                                                   "/quiet", "/silent", "/verysilent"};
    static constexpr double PNPUTIL_TIMEOUT = 900;
    static constexpr double EXE_TIMEOUT = 900;
    static constexpr double EXPAND_TIMEOUT = 300;

    explicit InstallerService(UpdateLogFn log_cb = nullptr);

    // Throws InstallError (or the runner's errors for a CAB) with the failure reason.
    InstallResult install_driver(const UpdateRecord& record, const std::filesystem::path& package_path);
    bool verify_driver_package(const UpdateRecord& record, const std::filesystem::path& path) const;

    InstallResult _install_exe(const UpdateRecord& record, const std::filesystem::path& path);
    InstallResult _install_inf_file(const std::filesystem::path& inf_path);
    InstallResult _install_zip(const UpdateRecord& record, const std::filesystem::path& path);
    InstallResult _install_cab(const UpdateRecord& record, const std::filesystem::path& path);
    InstallResult _install_inf_batch(const std::vector<std::filesystem::path>& inf_paths, const std::string& label);

    static std::optional<std::string> _extract_oem_name(const std::string& output);
    // Checks every member of the archive and only then unpacks them all into
    // `folder`, through the safe unzip module. Throws InstallError.
    static void _safe_extract(const std::filesystem::path& zip_path, const std::filesystem::path& folder,
                              const UnzipLimits& limits = {});
    // The switches a setup program gets: the record's silent_install_cmd split
    // into words when every word is an allowed switch, else "/S".
    std::vector<std::string> _silent_switches(const UpdateRecord& record);

    UpdateLogFn log_cb;
    // The time-outs in use; tests shorten them.
    double pnputil_timeout = PNPUTIL_TIMEOUT;
    double exe_timeout = EXE_TIMEOUT;
    double expand_timeout = EXPAND_TIMEOUT;
    // Runs pnputil, expand and the setup programs.
    ToolRunner run_tool = run_tool_hidden;
    // Where the private unpacking folders are made; empty: the system's temporary folder.
    std::filesystem::path temp_parent;

private:
    void log(const std::string& message, const std::string& level) const;
    platform::PrivateTempFolder fresh_folder(const std::string& prefix) const;
};

}  // namespace quorvane
