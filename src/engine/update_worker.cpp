#include "engine/update_worker.h"

#include <spdlog/spdlog.h>

#include <chrono>
#include <thread>

#include "platform/local_time.h"
#include "base/text.h"
#include "core/database/database.h"
#include "core/database/store_event_logger.h"

namespace quorvane {
namespace {

using nlohmann::json;

// The error kind named in the crash row.
std::string kind_of(const std::exception& e) {
    if (dynamic_cast<const json::exception*>(&e)) return "JSONError";
    if (dynamic_cast<const std::invalid_argument*>(&e)) return "ValueError";
    if (dynamic_cast<const std::runtime_error*>(&e)) return "RuntimeError";
    return "Exception";
}

}  // namespace

DriverUpdateWorker::DriverUpdateWorker(Database* database_, std::vector<UpdateRecord> updates_, APIClient* api_client_,
                                       std::int64_t scan_id_, QObject* parent)
    : Worker(parent), updates(std::move(updates_)), api_client(api_client_), database(database_), scan_id(scan_id_) {
    controller = std::make_unique<UpdateController>(
        database, api_client,
        [this](const std::string& message, const std::string& level) { log_update(message, level); });
}

void DriverUpdateWorker::log_update(const std::string& message, const std::string& level) {
    emit log_signal(QString::fromStdString(message), QString::fromStdString(level));
    const std::string line = "[" + get_currrent_date("%Y-%m-%d %H:%M:%S", std::chrono::system_clock::now()) + "] [" +
                             upper(level) + "] " + message;
    std::lock_guard lock(log_lock_);
    _log_lines.push_back(line);
}

std::string DriverUpdateWorker::run_log_text() const {
    std::lock_guard lock(log_lock_);
    return join_texts(_log_lines, "\n");
}

UpdateProgress DriverUpdateWorker::emitters() {
    return {[this](const std::string& text) { emit current_driver_signal(QString::fromStdString(text)); },
            [this](int percent) { emit current_progress_signal(percent); },
            [this](int done, int total) { emit total_progress_signal(done, total); }};
}

void DriverUpdateWorker::pause(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void DriverUpdateWorker::work() {
    const int total = static_cast<int>(updates.size());
    try {
        log_update("Initializing Driver Update Engine Pipeline...", "info");
        const UpdateProgress progress = emitters();

        if (controller->backup_phase(updates, progress))
            log_update("System backup successfully archived. Moving to download step.", "success");
        else
            log_update("Backup phase encountered issues or completed with warnings. Proceeding with caution...",
                       "warning");

        pause(pause_after_backup);
        emit switch_to_download_signal(updates);
        pause(pause_before_download);

        const DownloadResult downloads = controller->download_phase(updates, progress);
        UpdateSummary summary;
        summary.total = total;
        summary.download_failed = static_cast<int>(downloads.failed.size());
        if (downloads.success.empty()) {
            log_update("Update aborted: No driver packages downloaded successfully.", "error");
            database->log_system_update(scan_id, summary.to_json(), run_log_text());
            emit finished_signal(summary);
        } else {
            pause(pause_before_install);
            log_update("Downloading of drivers is complete. Moving to Installation of drivers...", "success");
            emit switch_to_install_signal(updates);

            const InstallQueueResult installs = controller->install_phase(downloads.success, progress);
            summary.downloaded = static_cast<int>(downloads.success.size());
            summary.installed = static_cast<int>(installs.installed.size());
            summary.install_failed = static_cast<int>(installs.failed.size());
            summary.failed_details.emplace();
            for (const auto& failed : installs.failed)
                summary.failed_details->push_back({failed.name_or(""), failed.fail_reason.value_or("Unknown error")});
            log_update("Driver Update process is complete. Installed: " + std::to_string(installs.installed.size()) +
                           ", Failed: " + std::to_string(installs.failed.size()),
                       "info");
            // The drivers are installed whatever happens to the summary row: a
            // failed write is recorded, and the page still learns what was done.
            try {
                database->log_system_update(scan_id, summary.to_json(), run_log_text());
            } catch (const std::exception& e) {
                spdlog::error("Could not store the update summary: {}", e.what());
                record_store_event(database, std::string("Could not store the update summary: ") + e.what(), "ERROR",
                                   "DriverUpdateWorker.run");
            }
            emit finished_signal(summary);
        }
    } catch (const std::exception& e) {
        log_update(std::string("Update pipeline crashed unexpectedly: ") + e.what(), "error");
        record_store_event(database, e.what(), "CRITICAL", "DriverUpdateWorker.run -> error_type=" + kind_of(e));
        emit finished_signal(UpdateSummary::stopped(total, e.what()));
    } catch (...) {
        emit finished_signal(UpdateSummary::stopped(total, "unknown error"));
    }
    try {
        database->close();
    } catch (...) {
    }
}

}  // namespace quorvane
