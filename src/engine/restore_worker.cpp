#include "engine/restore_worker.h"

#include <spdlog/spdlog.h>

#include "base/app_state.h"
#include "base/config.h"
#include "core/database/database.h"
#include "platform/user_rights.h"

namespace quorvane {

DriverRestoreWorker::DriverRestoreWorker(Database* database, std::vector<std::string> selected_driver_names,
                                         std::filesystem::path zip_path, nlohmann::ordered_json metadata_json,
                                         APIClient* api_client, QObject* parent)
    : Worker(parent),
      restore(nullptr, database),
      selected_drivers(std::move(selected_driver_names)),
      zip_path_(std::move(zip_path)),
      metadata_(std::move(metadata_json)),
      database_(database),
      api_client_(api_client) {
    if (!database_) return;
    log_event_ = StoreEventLogger(database_);
    try {
        create_restore_ = database_->get_bool(AppDbSettings::RESTORE_POINT_CREATION);
    } catch (const std::exception& e) {
        // Unreadable setting: restore without a point rather than not at all.
        log_event_("Cannot read the restore point setting: " + std::string(e.what()), "WARNING", "DriverRestoreWorker");
    }
}

bool DriverRestoreWorker::is_admin() { return platform::is_user_admin(); }

std::pair<int, std::string> DriverRestoreWorker::execute_pnputil(const std::filesystem::path& inf) const {
    return DriverRestoreService({run_tool_, {}, {}, {}, {}, {}, nullptr}).execute_pnputil(inf);
}

bool DriverRestoreWorker::create_restore_point() {
    emit status("Creating System Restore Point...");
    if (!run_tool_) {
        log_event_("Failed to trigger restore point: no command runner", "WARNING", "Restore Point Creator");
        return false;
    }
    const ToolResult out = run_tool_({"powershell", "-Command",
                                      "Checkpoint-Computer -Description 'Driver Restore Backup' -RestorePointType "
                                      "'MODIFY_SETTINGS'"},
                                     120, {});
    if (!out.ran()) {
        log_event_("Failed to trigger restore point: " + out.error(), "WARNING", "Restore Point Creator");
        return false;
    }
    if (out.exit_code() != 0) {
        log_event_("Restore point notice: " + out.result.err, "WARNING", "Restore Point Creator");
        return false;
    }
    return true;
}

void DriverRestoreWorker::work() {
    RestoreOutcome outcome;
    try {
        DriverRestoreService::Options options;
        options.run_tool = run_tool_;
        options.is_admin = [] { return is_admin(); };
        if (create_restore_)
            options.create_restore_point = [this] { return restore.create_restore_point(Config::APP_NAME); };
        options.log_event = log_event_;
        options.temp_parent = temp_parent_;
        options.running = &is_running_;
        DriverRestoreService service(options);
        outcome = service.run(selected_drivers, zip_path_, metadata_,
                              {[this](int p) { emit progress(p); }, [this](int p) { emit task_progress(p); },
                               [this](const std::string& s) { emit status(QString::fromStdString(s)); }});
    } catch (const std::exception& e) {
        outcome.ok = false;
        outcome.error = std::string("Worker Crash: ") + e.what();
        log_event_(outcome.error, "CRITICAL", "DriverRestoreWorker.restore_logic");
    }
    reboot_required_ = outcome.reboot_required;
    trigger_drivers_ = outcome.trigger_drivers;
    failed_drivers_ = outcome.failed;
    restored_drivers_ = outcome.restored;
    if (outcome.ok) {
        emit finished();
    } else {
        spdlog::error("Driver restore failed: {}", outcome.error);
        emit error(QString::fromStdString(outcome.error));
    }
}

}  // namespace quorvane
