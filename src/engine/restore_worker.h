#pragma once
// Runs a restore from a backup archive on a thread of its own for the Restore page.

#include <QString>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/worker.h"
#include "engine/restore_point_service.h"
#include "engine/restore_service.h"

namespace quorvane {

class Database;
class APIClient;

class DriverRestoreWorker : public Worker {
    Q_OBJECT
public:
    DriverRestoreWorker(Database* database, std::vector<std::string> selected_driver_names,
                        std::filesystem::path zip_path, nlohmann::ordered_json metadata_json,
                        APIClient* api_client = nullptr, QObject* parent = nullptr);

    // Clears the run flag; the run ends before the next driver. Any thread.
    void stop() { request_stop(); }
    std::string worker_name() const override { return "Driver restore worker"; }
    static bool is_admin();

    // The command runner and the store rows; set before start.
    void set_tool_runner(ToolRunner run_tool) { run_tool_ = std::move(run_tool); }
    void set_event_logger(StoreEventLogger log_event) { log_event_ = std::move(log_event); }
    void set_temp_parent(std::filesystem::path folder) { temp_parent_ = std::move(folder); }

    // (exit code, output) of pnputil /add-driver <inf> /install; (-1, error) when it could not run.
    std::pair<int, std::string> execute_pnputil(const std::filesystem::path& inf) const;
    // Checkpoint-Computer through PowerShell; false (with a row) when it fails.
    bool create_restore_point();

    // Makes the point before the installs when the setting asks for one.
    RestorePointService restore;

    // Read after `finished` or `error`.
    const std::vector<std::string> selected_drivers;
    bool reboot_required() const { return reboot_required_; }
    const std::vector<std::string>& trigger_drivers() const { return trigger_drivers_; }
    const std::vector<std::string>& failed_drivers() const { return failed_drivers_; }
    // The distinct names whose packages went in, in run order.
    const std::vector<std::string>& restored_drivers() const { return restored_drivers_; }

signals:
    void progress(int percent);
    void task_progress(int percent);
    void status(const QString& text);
    void finished();
    void error(const QString& text);

protected:
    void work() override;
    void on_failure(const std::string& message) override { emit error(QString::fromStdString(message)); }
    void on_stop_requested() override { is_running_ = false; }

private:
    std::filesystem::path zip_path_;
    nlohmann::ordered_json metadata_;
    Database* database_;
    APIClient* api_client_;
    std::atomic<bool> is_running_{true};
    bool create_restore_ = false;
    ToolRunner run_tool_ = run_tool_hidden;
    StoreEventLogger log_event_;
    std::filesystem::path temp_parent_;
    bool reboot_required_ = false;
    std::vector<std::string> trigger_drivers_;
    std::vector<std::string> failed_drivers_;
    std::vector<std::string> restored_drivers_;
};

}  // namespace quorvane
