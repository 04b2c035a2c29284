#include "engine/installer_service.h"

#include <algorithm>
#include <regex>

#include "base/digest.h"
#include "engine/backup_archive.h"
#include "engine/safe_unzip.h"
#include "engine/tool_runner.h"
#include "platform/private_temp_folder.h"
#include "platform/program_file.h"
#include "base/text.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

bool ends_with_lower(const fs::path& path, const std::string& ending) { return lower(path.string()).ends_with(ending); }

// Files below `root` in top-down walk order, as absolute paths.
std::vector<fs::path> walk_files(const fs::path& root) {
    std::vector<fs::path> files;
    for (const auto& relative : list_backup_files(root)) files.push_back(root / relative);
    return files;
}

}  // namespace

InstallerService::InstallerService(UpdateLogFn log_cb_) : log_cb(std::move(log_cb_)) {}

void InstallerService::log(const std::string& message, const std::string& level) const {
    if (log_cb) log_cb(message, level);
}

platform::PrivateTempFolder InstallerService::fresh_folder(const std::string& prefix) const {
    std::string error;
    auto folder = platform::PrivateTempFolder::create(prefix, temp_parent, &error);
    if (!folder) throw InstallError(error);
    return std::move(*folder);
}

bool InstallerService::verify_driver_package(const UpdateRecord& record, const fs::path& path) const {
    const std::string expected = record.sha256.value_or("");
    if (expected.empty()) return false;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    try {
        return calculate_sha256(path) == lower(expected);
    } catch (const std::exception&) {
        return false;
    }
}

InstallResult InstallerService::install_driver(const UpdateRecord& record, const fs::path& package_path) {
    const fs::path path = fs::absolute(package_path);
    const std::string inf_name = record.inf_name.value_or("");
    if (!inf_name.empty())
        log("Original driver package on record for this device: " + inf_name + " (HWID: " + record.target_id() + ")",
            "info");
    if (!verify_driver_package(record, path))
        throw InstallError("SHA256 verification failed for " + record.name_or("Unknown Driver"));
    if (ends_with_lower(path, ".zip")) return _install_zip(record, path);
    if (ends_with_lower(path, ".exe")) return _install_exe(record, path);
    if (ends_with_lower(path, ".inf")) return _install_inf_file(path);
    if (ends_with_lower(path, ".cab")) return _install_cab(record, path);
    throw InstallError("Unsupported package: " + path.filename().string());
}

std::vector<std::string> InstallerService::_silent_switches(const UpdateRecord& record) {
    if (!record.silent_install_cmd) return {"/S"};
    const OptText& value = *record.silent_install_cmd;
    const std::string received = value.value_or("null");
    std::vector<std::string> words;
    if (value) {
        try {
            words = split_command_words(received);
        } catch (const std::invalid_argument&) {
            words.clear();
        }
    }
    const bool allowed = !words.empty() && std::all_of(words.begin(), words.end(), [](const std::string& word) {
        return ALLOWED_SILENT_FLAGS.count(word) > 0;
    });
    if (allowed) return words;
    log("Ignoring unrecognized silent-install flag '" + received + "' from driver metadata; falling back to default /S",
        "warning");
    return {"/S"};
}

InstallResult InstallerService::_install_exe(const UpdateRecord& record, const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) throw InstallError("Installer not found: " + path.string());
    const std::vector<std::string> switches = _silent_switches(record);
    const std::string shown = join_texts(switches, " ");
    const std::string file = path.filename().string();
    log("Invoking background process driver update execution: " + file + " " + shown, "info");
    try {
        std::string error;
        if (!platform::make_program_startable(path, &error))
            throw std::runtime_error("cannot start " + file + ": " + error);
        std::vector<std::string> command{path.string()};
        command.insert(command.end(), switches.begin(), switches.end());
        CommandOptions options;
        options.working_dir = path.parent_path().string();
        const ToolResult tool = run_tool(command, exe_timeout, options);
        tool.rethrow_failure();
        const CommandResult& result = tool.result;
        if (result.returncode == ToolExitCodes::REBOOT_REQUIRED) {
            log("Executable finished with 3010: OS Reset pending.", "warning");
            return {true, std::nullopt, std::nullopt, true};
        }
        if (result.returncode == 0) return {true, std::nullopt, std::nullopt, false};
        std::string reason = "Exit code " + std::to_string(result.returncode) + ".";
        if (!trimmed(result.err).empty()) reason += " stderr: " + tool.detail();
        else if (!trimmed(result.out).empty())
            reason += " stdout: " + tool.detail();
        log("EXE install failed for " + file + ": " + reason, "error");
        return {false, std::nullopt, reason, false};
    } catch (const std::exception& e) {
        const std::string reason = std::string("Exception during EXE execution: ") + e.what();
        log(reason, "error");
        return {false, std::nullopt, reason, false};
    }
}

std::optional<std::string> InstallerService::_extract_oem_name(const std::string& output) {
    if (output.empty()) return std::nullopt;
    static const std::regex pattern(R"(\b(oem\d+\.inf)\b)", std::regex::icase);
    std::smatch match;
    if (!std::regex_search(output, match, pattern)) return std::nullopt;
    return match[1].str();
}

InstallResult InstallerService::_install_inf_file(const fs::path& inf_path) {
    const fs::path path = fs::absolute(inf_path);
    if (!ends_with_lower(path, ".inf")) throw InstallError("Refusing to install non-INF path: " + path.string());
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) throw InstallError("INF file not found: " + path.string());
    const std::string file = path.filename().string();
    log("Executing PnP Utility registration for: " + file, "info");
    try {
        const ToolResult tool = run_tool({"pnputil", "/add-driver", path.string(), "/install"}, pnputil_timeout, {});
        tool.rethrow_failure();
        const int code = tool.exit_code();
        if (code == 0 || code == ToolExitCodes::NO_DEVICE_UPDATED || code == ToolExitCodes::REBOOT_REQUIRED) {
            const auto name = _extract_oem_name(tool.result.out);
            if (code == ToolExitCodes::REBOOT_REQUIRED)
                log("INF installed successfully, but requires system reboot (Code 3010).", "warning");
            if (code == ToolExitCodes::NO_DEVICE_UPDATED)
                log("INF package processed: no device needed updating, or the driver is already current (Code 259).",
                    "warning");
            if (!name) log("Installed but no published name found for: " + file, "warning");
            return {true, name, std::nullopt, code == ToolExitCodes::REBOOT_REQUIRED};
        }
        const std::string reason = "pnputil exit code " + std::to_string(code) + ". " + tool.detail();
        log("INF install failed for " + file + ": " + reason, "error");
        return {false, std::nullopt, reason, false};
    } catch (const std::exception& e) {
        const std::string reason = std::string("Exception running pnputil: ") + e.what();
        log(reason, "error");
        return {false, std::nullopt, reason, false};
    }
}

InstallResult InstallerService::_install_inf_batch(const std::vector<fs::path>& inf_paths, const std::string& label) {
    std::optional<std::string> name;
    bool reboot = false;
    int failures = 0;
    std::optional<std::string> last_reason;
    for (const auto& inf : inf_paths) {
        InstallResult result;
        try {
            result = _install_inf_file(inf);
        } catch (const InstallError& e) {
            result = {false, std::nullopt, std::string("InstallError: ") + e.what(), false};
        } catch (const std::exception& e) {
            result = {false, std::nullopt, std::string("SystemError: ") + e.what(), false};
        }
        if (result.oem_name) name = result.oem_name;
        reboot = reboot || result.reboot_required;
        if (!result.success) {
            ++failures;
            last_reason = result.fail_reason;
        }
    }
    const int count = static_cast<int>(inf_paths.size());
    if (failures < count) {
        if (failures > 0)
            log(std::to_string(failures) + " of " + std::to_string(count) + " INF file(s) in the " + label +
                    " failed to install. Last error: " + last_reason.value_or(""),
                "warning");
        return {true, name, std::nullopt, reboot};
    }
    return {false, std::nullopt, last_reason.value_or("All INF installs in " + label + " failed."), reboot};
}

void InstallerService::_safe_extract(const fs::path& zip_path, const fs::path& folder, const UnzipLimits& limits) {
    UnzipError why;
    const auto zip = SafeZip::open(zip_path, limits, &why);
    const bool ok = zip && zip->extract(folder, {}, &why);
    if (ok) return;
    switch (why.fault) {
        case UnzipFault::Unreadable:
            throw InstallError("Cannot open ZIP package " + zip_path.filename().string() + ": " + why.text);
        case UnzipFault::UnsafeName:
            throw InstallError("Blocked path traversal attempt in archive entry: " + why.member);
        case UnzipFault::Link:
            throw InstallError("Blocked link entry in archive: " + why.member);
        case UnzipFault::TooLarge:
            throw InstallError("Archive unpacks to more than the allowed size: " + why.member);
        case UnzipFault::Corrupt:
            throw InstallError("Corrupted ZIP entry found: " + why.member);
        default:
            throw InstallError(why.text);
    }
}

InstallResult InstallerService::_install_zip(const UpdateRecord& record, const fs::path& path) {
    const platform::PrivateTempFolder work = fresh_folder("qrvn_zip_");
    const fs::path& folder = work.path();
    log("Decompressing compressed installation file container payload context...", "info");
    _safe_extract(path, folder);

    const auto files = walk_files(folder);
    std::vector<fs::path> infs;
    for (const auto& file : files) {
        if (ends_with_lower(file.filename(), ".inf")) infs.push_back(file);
    }
    if (!infs.empty()) {
        log("Discovered " + std::to_string(infs.size()) + " INF manifests inside deployment folder tree.", "info");
        return _install_inf_batch(infs, "package");
    }
    for (const auto& file : files) {
        const std::string name = lower(file.filename().string());
        if (name == "setup.exe" || name == "install.exe") return _install_exe(record, file);
    }
    const std::string reason = "No INF file or setup/install EXE found inside ZIP package.";
    log(reason, "error");
    return {false, std::nullopt, reason, false};
}

InstallResult InstallerService::_install_cab(const UpdateRecord& /*record*/, const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) throw InstallError("CAB file not found: " + path.string());
    const platform::PrivateTempFolder work = fresh_folder("qrvn_cab_");
    const fs::path& folder = work.path();
    log("Expanding CAB installation file container payload context...", "info");
    const std::string file = path.filename().string();

    // The members are listed and checked before anything is written.
    const ToolResult listed = run_tool({"expand.exe", "-D", path.string()}, expand_timeout, {});
    listed.rethrow_failure();
    const CommandResult& listing = listed.result;
    if (listing.returncode != 0) {
        const std::string reason = "Failed to list CAB file (exit code " + std::to_string(listing.returncode) +
                                   "): " + file;
        log(reason, "error");
        return {false, std::nullopt, reason, false};
    }
    const std::string prefix = path.string() + ": ";
    std::size_t start = 0;
    int members = 0;
    while (start < listing.out.size()) {
        const std::size_t end = std::min(listing.out.find('\n', start), listing.out.size());
        std::string line = listing.out.substr(start, end - start);
        start = end + 1;
        if (line.ends_with('\r')) line.pop_back();
        if (!line.starts_with(prefix)) continue;
        const std::string member = line.substr(prefix.size());
        if (!unsafe_member_reason(member).empty())
            throw InstallError("Blocked path traversal attempt in archive entry: " + member);
        ++members;
    }
    // A listing that names nothing cannot vouch for what extraction would write.
    if (members == 0) {
        const std::string reason = "No files listed in CAB file: " + file;
        log(reason, "error");
        return {false, std::nullopt, reason, false};
    }

    const ToolResult expanded = run_tool({"expand.exe", "-F:*", path.string(), folder.string()}, expand_timeout, {});
    expanded.rethrow_failure();
    const CommandResult& result = expanded.result;
    if (result.returncode != 0) {
        const std::string reason = "Failed to expand CAB file (exit code " + std::to_string(result.returncode) +
                                   "): " + file;
        log(reason, "error");
        return {false, std::nullopt, reason, false};
    }
    std::vector<fs::path> infs;
    unsigned long long total = 0;
    for (const auto& found : walk_files(folder)) {
        total += fs::file_size(found, ec);
        if (ends_with_lower(found.filename(), ".inf") && path_inside(folder, found)) infs.push_back(found);
    }
    if (total > UnzipLimits{}.max_total_bytes)
        throw InstallError("Archive unpacks to more than the allowed size: " + file);
    if (infs.empty()) {
        const std::string reason = "No INF manifest found inside CAB: " + file;
        log(reason, "error");
        return {false, std::nullopt, reason, false};
    }
    log("Discovered " + std::to_string(infs.size()) + " INF manifest(s) inside CAB package.", "info");
    return _install_inf_batch(infs, "CAB");
}

}  // namespace quorvane
