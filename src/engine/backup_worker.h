#pragma once
// Runs the manual backup on a thread of its own and reports to the Backup page.

#include <QString>

#include <filesystem>
#include <vector>

#include "core/worker.h"
#include "engine/backup_service.h"
#include "engine/restore_service.h"

namespace quorvane {

class Database;
class APIClient;

class DriverBackupWorker : public Worker {
    Q_OBJECT
public:
    DriverBackupWorker(std::vector<BackupDriver> drivers, std::filesystem::path backup_root,
                       Database* database = nullptr, APIClient* api_client = nullptr, QObject* parent = nullptr);

    // The command runner and the failure row; set before start.
    void set_tool_runner(ToolRunner run_tool) { run_tool_ = std::move(run_tool); }
    void set_event_logger(StoreEventLogger log_event) { log_event_ = std::move(log_event); }
    void set_temp_parent(std::filesystem::path folder) { temp_parent_ = std::move(folder); }

    std::string worker_name() const override { return "Driver backup worker"; }

signals:
    void progress(int percent);
    // Every ticked driver is in the archive.
    void finished(const QString& archive_path);
    // The archive was written without some ticked drivers; the message names them.
    void incomplete(const QString& archive_path, const QString& message);
    void status(const QString& text);
    void error(const QString& text);


protected:
    void work() override;
    void on_failure(const std::string& message) override { emit error(QString::fromStdString(message)); }

private:
    std::vector<BackupDriver> drivers_;
    std::filesystem::path backup_root_;
    Database* database_;
    APIClient* api_client_;
    ToolRunner run_tool_ = run_tool_hidden;
    StoreEventLogger log_event_;
    std::filesystem::path temp_parent_;
};

}  // namespace quorvane
