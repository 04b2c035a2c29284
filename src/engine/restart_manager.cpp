#include "engine/restart_manager.h"

#include <algorithm>

#include "base/config.h"

namespace quorvane {
RestartManager::RestartManager(UpdateLogFn log_cb_) : log_cb(std::move(log_cb_)) {}

void RestartManager::log(const std::string& message, const std::string& level) const {
    if (log_cb) log_cb(message, level);
}

void RestartManager::check_driver(const UpdateRecord& record) {
    if (!record.needs_reboot()) return;
    reboot_required = true;
    const std::string name = record.device_name.value_or("");
    if (!name.empty() && std::find(trigger_drivers.begin(), trigger_drivers.end(), name) == trigger_drivers.end())
        trigger_drivers.push_back(name);
    log("Hardware component [" + name + "] registered immediate machine reboot flag.", "warning");
}

bool RestartManager::reboot_if_needed() {
    if (!reboot_required) return false;
    try {
        const std::string comment = Config::APP_NAME + " needs to restart your computer to finish installation.";
        log("Issuing Windows OS termination sequence command (60s timer)...", "warning");
        const ToolResult result = run_tool({"shutdown", "/r", "/t", "60", "/c", comment}, 120, {});
        result.rethrow_failure();
        if (result.exit_code() == 0) return true;
        log("Failed to schedule system restart (exit code " + std::to_string(result.exit_code()) + "). " +
                result.detail(),
            "error");
    } catch (const std::exception& e) {
        try {
            log(std::string("Exception while issuing restart command: ") + e.what(), "error");
        } catch (...) {
        }
    }
    return false;
}

void RestartManager::cancel_reboot() {
    try {
        const ToolResult result = run_tool({"shutdown", "/a"}, 120, {});
        result.rethrow_failure();
        if (result.exit_code() != 0)
            log("Failed to cancel pending restart (exit code " + std::to_string(result.exit_code()) + "). " +
                    result.detail(),
                "warning");
    } catch (const std::exception& e) {
        try {
            log(std::string("Exception while cancelling restart: ") + e.what(), "error");
        } catch (...) {
        }
    }
}

}  // namespace quorvane
