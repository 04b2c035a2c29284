/*
 * Runs one report job on the worker's thread and translates its outcome into signals. `work` opens
 * the store, builds the client and the job, and registers the job under `job_mutex_` for as long
 * as it runs, so that a stop request from another thread can reach it. When the registration ends,
 * the job's accepted state is copied into the worker, where it outlives the job.
 */
#include "crash_reporter/crash_report_worker.h"

#include "base/api_paths.h"
#include "base/app_state.h"
#include "core/api_client.h"
#include "core/database/database.h"
#include "crash_reporter/crash_report_job.h"

namespace quorvane {

CrashReportWorker::CrashReportWorker(CrashReportTarget target) : target_(std::move(target)) {}

// Defined here because the header only forward-declares `Database`, and deleting through the
// unique_ptr needs the complete type.
CrashReportWorker::~CrashReportWorker() = default;

// Stays false until the job has been unregistered, even if the archive was accepted earlier, so
// the answer is final only once the thread has ended.
bool CrashReportWorker::accepted() const {
    std::lock_guard lock(job_mutex_);
    return accepted_;
}

// Holding the lock keeps the job alive during the call, since unregistering needs the same mutex.
// With no job yet, the base class flag alone carries the request.
void CrashReportWorker::on_stop_requested() {
    std::lock_guard lock(job_mutex_);
    if (job_) job_->stop();
}

// Opening the store or the client failed: the window still gets its outcome.
void CrashReportWorker::on_failure(const std::string& message) {
    emit finished_error(QString::fromStdString("Runtime Exception: " + message));
}

void CrashReportWorker::work() {
    StoreSettings store;
    store.db_path = target_.db_path;
    database = std::make_unique<Database>(std::move(store));
    // Declared before the client and the job, so it is destroyed after them and the connection
    // closes last, also when an exception passes through. Errors are swallowed because a throwing
    // destructor would terminate the program.
    struct CloseStore {
        Database& db;
        ~CloseStore() {
            try {
                db.close();
            } catch (...) {
            }
        }
    } close_store{*database};

    APIClient client(target_.base_url.empty() ? ApiPaths::API_BASE_URL : target_.base_url, *database,
                     target_.ca_bundle.empty() ? APIClient::default_ca_bundle() : target_.ca_bundle);
    CrashReportJob job(*database, client,
                       target_.logs_dir.empty() ? std::filesystem::path(AppConstants::LOGS_DIR_PATH)
                                                : target_.logs_dir);
    // The job is reachable by a stop request exactly while it exists.
    struct Registration {
        CrashReportWorker& worker;
        CrashReportJob& job;
        Registration(CrashReportWorker& w, CrashReportJob& j) : worker(w), job(j) {
            std::lock_guard lock(worker.job_mutex_);
            // Catches a stop that came before the job was registered, when `on_stop_requested`
            // found no job to pass it to.
            if (worker.stop_requested()) job.stop();
            worker.job_ = &job;
        }
        ~Registration() {
            std::lock_guard lock(worker.job_mutex_);
            worker.accepted_ = job.accepted();
            worker.job_ = nullptr;
        }
    };

    CrashReportOutcome outcome;
    {
        // This block ends before the outcome is emitted, so `accepted()` is already settled when
        // the window handles the final signal.
        Registration registration(*this, job);
        CrashReportEvents events;
        events.progress = [this](int percent) { emit progress_update(percent); };
        events.status = [this](const std::string& main, const std::string& sub) {
            emit status_update(QString::fromStdString(main), QString::fromStdString(sub));
        };
        outcome = job.run(events);
    }

    switch (outcome.kind) {
        case CrashReportOutcome::Kind::Sent:
            emit finished_success(outcome.records, static_cast<int>(outcome.bytes));
            break;
        case CrashReportOutcome::Kind::NothingToSend:
            // Zero bytes is how the window recognizes that nothing was sent; a real archive has at
            // least its 22-byte end record.
            emit finished_success(0, 0);
            break;
        case CrashReportOutcome::Kind::Failed:
            emit finished_error(QString::fromStdString(outcome.error));
            break;
        case CrashReportOutcome::Kind::Stopped:
            break;  // the owner shows its own texts
    }
}

}  // namespace quorvane
