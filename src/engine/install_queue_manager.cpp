#include "engine/install_queue_manager.h"

#include <spdlog/spdlog.h>

#include <chrono>
#include <thread>

#include "base/text.h"
#include "core/database/database.h"
#include "core/database/store_event_logger.h"
#include "core/database/json_text.h"
#include "engine/driver_scanner.h"
#include "engine/restart_manager.h"

namespace quorvane {
namespace {

using nlohmann::json;
using ordered = nlohmann::ordered_json;

std::string text_of(const json& value) {
    if (value.is_null()) return {};
    if (value.is_string()) return value.get<std::string>();
    return value.dump();
}

// A log row names its driver; a record without any id cannot have one.
void require_driver_id(const std::string& driver_id) {
    if (driver_id.empty()) throw std::invalid_argument("a driver update row needs a driver id");
}

}  // namespace

InstallQueueManager::InstallQueueManager(InstallerService* installer_, RollbackService* rollback_,
                                         RestartManager* restart_manager_, Database* db_, UpdateLogFn log_cb_)
    : installer(installer_),
      rollback(rollback_),
      restart_manager(restart_manager_),
      db(db_),
      log_cb(std::move(log_cb_)) {}

void InstallQueueManager::log(const std::string& message, const std::string& level) const {
    if (log_cb) log_cb(message, level);
}

void InstallQueueManager::_safe_db(const char* operation, const std::function<void()>& fn) {
    try {
        if (!db) throw std::runtime_error("no store");
        fn();
    } catch (const std::exception& e) {
        spdlog::error("DB bookkeeping call {} failed: {}", operation, e.what());
    }
}

std::string InstallQueueManager::live_device_script(const std::string& id) {
    const std::string quoted = DriverScanner::_ps_literal({id});
    return DriverScanner::_UTF8_PREFIX + "$d = Get-PnpDevice -InstanceId " + quoted +
           " -ErrorAction SilentlyContinue; $v = (Get-PnpDeviceProperty -InstanceId " + quoted +
           " -KeyName 'DEVPKEY_Device_DriverVersion' -ErrorAction SilentlyContinue).Data; "
           "[pscustomobject]@{ Name = $d.FriendlyName; Version = $v } | ConvertTo-Json -Compress";
}

std::optional<json> InstallQueueManager::get_live_device_info(const std::string& id) {
    if (id.empty()) return std::nullopt;
    try {
        const ToolResult ran =
            run_tool({"powershell.exe", "-NoProfile", "-NonInteractive", "-Command", live_device_script(id)},
                     LIVE_LOOKUP_TIMEOUT, {});
        ran.rethrow_failure();
        const CommandResult& result = ran.result;
        if (result.returncode != 0 || trimmed(result.out).empty()) return std::nullopt;
        json parsed = json::parse(trimmed(result.out));
        if (!parsed.is_object()) return std::nullopt;
        return parsed;
    } catch (const std::exception& e) {
        log(std::string("Failed to resolve live device info: ") + e.what(), "debug");
        return std::nullopt;
    }
}

std::optional<std::string> InstallQueueManager::get_device_name(const std::string& id) {
    const auto info = get_live_device_info(id);
    if (!info || !info->contains("Name")) return std::nullopt;
    const std::string name = trimmed(text_of((*info)["Name"]));
    if (name.empty()) return std::nullopt;
    return name;
}

void InstallQueueManager::_mark_driver_updated(UpdateRecord& record) {
    const std::string driver_id = record.target_id();
    if (driver_id.empty()) return;
    // A package merged over several devices carries each device's own name and id.
    static const std::vector<OptText> none;
    const std::vector<OptText>& devices = record.affected_devices ? *record.affected_devices : none;
    const std::vector<OptText>& device_ids = record.affected_device_ids ? *record.affected_device_ids : none;
    const bool merged = devices.size() > 1 && devices.size() == device_ids.size();
    const std::string old_name = merged && devices[0] ? *devices[0] : record.name_or("Unknown Device");
    std::string current = old_name;
    if (const auto info = get_live_device_info(driver_id)) {
        const std::string live_name = trimmed(info->contains("Name") ? text_of((*info)["Name"]) : "");
        if (!live_name.empty() && live_name != old_name) {
            log("Name change detected for [" + driver_id + "]: '" + old_name + "' -> '" + live_name + "'", "info");
            current = live_name;
            record.device_name = live_name;
        }
        const std::string live_version = trimmed(info->contains("Version") ? text_of((*info)["Version"]) : "");
        const std::string expected = trimmed(record.latest_version.value_or(""));
        if (!live_version.empty() && !expected.empty() && live_version != expected)
            log("[" + current + "] reports driver version " + live_version + " after install (expected " + expected +
                    "). A restart may be needed.",
                "warning");
    }
    if (!db) throw std::runtime_error("no store");
    db->mark_driver_as_installed(driver_id, current);
    if (!merged) return;
    for (std::size_t i = 1; i < device_ids.size(); ++i) {
        const std::string id = device_ids[i].value_or("");
        if (id.empty() || id == driver_id) continue;
        db->mark_driver_as_installed(id, devices[i].value_or("Unknown Device"));
    }
}

InstallQueueResult InstallQueueManager::install_all(const PackageList& packages,
                                                    const CurrentDriverFn& current_driver_cb,
                                                    const StepPercentFn& progress_cb, const UnitsFn& total_cb) {
    const int n = static_cast<int>(packages.size());
    log("Processing installation pipeline execution for " + std::to_string(n) + " software units...", "info");
    if (total_cb) total_cb(0, n);
    InstallQueueResult result;
    for (int i = 0; i < n; ++i) {
        UpdateRecord record = packages[static_cast<std::size_t>(i)].first;
        const std::string package_path = packages[static_cast<std::size_t>(i)].second.string();
        const std::string name = record.name_or("Unknown Device");
        const std::string driver_id = record.target_id();
        const std::string old_version = record.current_version.value_or("unknown");
        const std::string new_version = record.latest_version.value_or("unknown");
        if (current_driver_cb) current_driver_cb(name);
        log("Starting driver setup for component: [" + name + "]", "info");
        if (progress_cb) {
            progress_cb(10);
            progress_cb(30);
        }

        InstallResult outcome;
        std::string error_type = "InstallFailure";
        try {
            outcome = installer->install_driver(record, packages[static_cast<std::size_t>(i)].second);
            if (!outcome.success && (!outcome.fail_reason || outcome.fail_reason->empty()))
                outcome.fail_reason = "Installer returned failure for " + name;
        } catch (const InstallError& e) {
            outcome = {false, std::nullopt, std::string(e.what()), false};
            error_type = "InstallError";
        } catch (const CommandTimeout& e) {
            outcome = {false, std::nullopt, std::string(e.what()), false};
            error_type = "CommandTimeout";
        } catch (const std::exception& e) {
            outcome = {false, std::nullopt, std::string(e.what()), false};
            error_type = "SystemError";
        }

        if (!outcome.success) {
            const std::string reason = *outcome.fail_reason;
            log("Installation failed on module [" + name + "]: " + reason, "error");
            record_store_event(db, reason, "ERROR",
                               "InstallQueueManager.install_all -> device=" + name + ", error_type=" + error_type);
            UpdateRecord failed = record;
            failed.fail_reason = reason;
            result.failed.push_back(std::move(failed));
            _safe_db("log_driver_update", [&] {
                require_driver_id(driver_id);
                db->log_driver_update(
                    driver_id, old_version, new_version, "failed",
                    to_json_text(ordered{{"device_name", name}, {"package_path", package_path}, {"error", reason}}));
            });
        } else {
            if (outcome.reboot_required) record.reboot_required = true;
            if (restart_manager) restart_manager->check_driver(record);
            log("Component configuration verified & active: [" + name + "]", "success");
            try {
                _mark_driver_updated(record);
                require_driver_id(driver_id);
                db->log_driver_update(
                    driver_id, old_version, new_version, "success",
                    to_json_text(ordered{{"device_name", name},
                                         {"package_path", package_path},
                                         {"published_inf", outcome.oem_name.value_or("N/A (EXE installation)")},
                                         {"reboot_required", outcome.reboot_required}}));
            } catch (const std::exception& e) {
                spdlog::error("Install succeeded but DB bookkeeping failed for {}: {}", name, e.what());
                log("Installed [" + name + "], but recording the result locally failed: " + e.what(), "warning");
            }
            result.installed.push_back(record);
            if (progress_cb) progress_cb(100);
        }
        if (total_cb) total_cb(i + 1, n);
        std::this_thread::sleep_for(std::chrono::duration<double>(pause_seconds));
    }
    if (total_cb) total_cb(n, n);
    return result;
}

}  // namespace quorvane
