#pragma once
// Runs one driver update run off the GUI thread: backup, downloads, restore
// point and installs through the update controller, reported as queued signals.

#include <QString>
#include <QVariantMap>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/worker.h"
#include "engine/update_controller.h"
#include "engine/update_record.h"

namespace quorvane {

class APIClient;
class Database;

class DriverUpdateWorker : public Worker {
    Q_OBJECT
public:
    // Runs on the creating thread; reading the settings or creating the
    // download folder may throw. The entries come checked from their parse.
    DriverUpdateWorker(Database* database, std::vector<UpdateRecord> updates, APIClient* api_client,
                       std::int64_t scan_id, QObject* parent = nullptr);

    void log_update(const std::string& message, const std::string& level = "info");
    // The run log as stored: the lines joined by line feeds.
    std::string run_log_text() const;

    std::vector<UpdateRecord> updates;
    APIClient* api_client;
    Database* database;
    std::int64_t scan_id;
    std::unique_ptr<UpdateController> controller;
    // The pauses between the phases, in seconds; tests shorten them.
    double pause_after_backup = 1.5;
    double pause_before_download = 0.5;
    double pause_before_install = 2.0;

    std::string worker_name() const override { return "Driver update worker"; }

signals:
    void current_driver_signal(const QString& text);
    void current_progress_signal(int percent);
    void total_progress_signal(int done, int total);
    void switch_to_install_signal(const std::vector<quorvane::UpdateRecord>& updates);
    void switch_to_download_signal(const std::vector<quorvane::UpdateRecord>& updates);
    void finished_signal(const quorvane::UpdateSummary& summary);
    void log_signal(const QString& message, const QString& level);


protected:
    void work() override;

private:
    UpdateProgress emitters();
    void pause(double seconds);

    mutable std::mutex log_lock_;
    std::vector<std::string> _log_lines;
};

}  // namespace quorvane

Q_DECLARE_METATYPE(std::vector<quorvane::UpdateRecord>)
Q_DECLARE_METATYPE(quorvane::UpdateSummary)
