#pragma once
// Installs the downloaded packages of one update run one after another and
// records each outcome in driver_update_logs, system_drivers and system_logs.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/installer_service.h"
#include "engine/update_callbacks.h"
#include "engine/update_record.h"

namespace quorvane {

class Database;
class RestartManager;
class RollbackService;

struct InstallQueueResult {
    std::vector<UpdateRecord> installed;  // the records, with reboot_required / live device_name
    std::vector<UpdateRecord> failed;     // copies, each with fail_reason
};

using PackageList = std::vector<std::pair<UpdateRecord, std::filesystem::path>>;

class InstallQueueManager {
public:
    static constexpr double LIVE_LOOKUP_TIMEOUT = 60;

    InstallQueueManager(InstallerService* installer, RollbackService* rollback, RestartManager* restart_manager,
                        Database* db, UpdateLogFn log_cb = nullptr);

    InstallQueueResult install_all(const PackageList& packages, const CurrentDriverFn& current_driver_cb = nullptr,
                                   const StepPercentFn& progress_cb = nullptr, const UnitsFn& total_cb = nullptr);

    // Runs a store operation; a failure only writes a line to the log file.
    void _safe_db(const char* operation, const std::function<void()>& fn);

    void _mark_driver_updated(UpdateRecord& record);
    std::optional<nlohmann::json> get_live_device_info(const std::string& device_instance_id);
    std::optional<std::string> get_device_name(const std::string& device_instance_id);
    static std::string live_device_script(const std::string& device_instance_id);

    InstallerService* installer;
    RollbackService* rollback;
    RestartManager* restart_manager;
    Database* db;
    UpdateLogFn log_cb;
    double pause_seconds = 0.3;             // after each package
    ToolRunner run_tool = run_tool_hidden;  // runs the live-device lookup

private:
    void log(const std::string& message, const std::string& level) const;
};

}  // namespace quorvane
