/*
 * Wraps one run of the backup service in a worker and turns its callbacks and outcome into Qt
 * signals. A full backup ends in `finished`, a partial one in `incomplete` and a failed one in
 * `error`; the last two are also logged and passed to the event logger.
 */
#include "engine/backup_worker.h"

#include <spdlog/spdlog.h>

#include "core/database/database.h"

namespace quorvane {

DriverBackupWorker::DriverBackupWorker(std::vector<BackupDriver> drivers, std::filesystem::path backup_root,
                                       Database* database, APIClient* api_client, QObject* parent)
    : Worker(parent),
      drivers_(std::move(drivers)),
      backup_root_(std::move(backup_root)),
      database_(database),
      api_client_(api_client) {
    // A default that set_event_logger can replace before the start.
    log_event_ = StoreEventLogger(database_);
}

void DriverBackupWorker::work() {
    std::string failure;
    try {
        // The two empty options make the service use its own clock and number draw.
        DriverBackupService service({run_tool_, temp_parent_, {}, {}});
        BackupOutcome outcome = service.run(drivers_, backup_root_,
                                            {[this](int p) { emit progress(p); },
                                             [this](const std::string& s) { emit status(QString::fromStdString(s)); }});
        // Tested before `ok`, which is also true for a partial archive.
        if (outcome.complete()) {
            emit finished(QString::fromStdString(outcome.archive_path.string()));
            return;
        }
        if (outcome.ok) {
            spdlog::warn("Driver backup incomplete: {}", outcome.error);
            log_event_(outcome.error, "WARNING", "DriverBackupWorker.run");
            emit incomplete(QString::fromStdString(outcome.archive_path.string()),
                            QString::fromStdString(outcome.error));
            return;
        }
        failure = outcome.error;
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        // Covers exceptions not derived from std::exception, so these too end in the `error`
        // signal.
        failure = "Unexpected error";
    }
    spdlog::error("Driver backup failed: {}", failure);
    log_event_(failure, "ERROR", "DriverBackupWorker.run");
    emit error(QString::fromStdString(failure));
}

}  // namespace quorvane
