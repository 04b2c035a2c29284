#include "crash_reporter/crash_report_worker.h"

#include "base/api_paths.h"
#include "base/app_state.h"
#include "core/api_client.h"
#include "core/database/database.h"
#include "crash_reporter/crash_report_job.h"

namespace quorvane {

CrashReportWorker::CrashReportWorker(CrashReportTarget target) : target_(std::move(target)) {}

CrashReportWorker::~CrashReportWorker() {
    stop_and_wait();
}

bool CrashReportWorker::stop_and_wait() {
    {
        std::lock_guard lock(job_mutex_);
        stop_requested_ = true;
        if (job_) job_->stop();
    }
    wait();
    std::lock_guard lock(job_mutex_);
    return !accepted_;
}

void CrashReportWorker::run() {
    CrashReportOutcome outcome;
    try {
        StoreSettings store;
        store.db_path = target_.db_path;
        database = std::make_unique<Database>(std::move(store));
        APIClient client(target_.base_url.empty() ? ApiPaths::API_BASE_URL : target_.base_url, *database,
                         target_.ca_bundle.empty() ? APIClient::default_ca_bundle() : target_.ca_bundle);
        CrashReportJob job(*database, client,
                           target_.logs_dir.empty() ? std::filesystem::path(AppConstants::LOGS_DIR_PATH) : target_.logs_dir);
        // The job is reachable by stop_and_wait exactly while it exists.
        struct Registration {
            CrashReportWorker& worker;
            Registration(CrashReportWorker& w, CrashReportJob& job) : worker(w) {
                std::lock_guard lock(worker.job_mutex_);
                if (worker.stop_requested_) job.stop();
                worker.job_ = &job;
            }
            ~Registration() {
                std::lock_guard lock(worker.job_mutex_);
                worker.accepted_ = worker.job_->accepted();
                worker.job_ = nullptr;
            }
        } registration(*this, job);
        CrashReportEvents events;
        events.progress = [this](int percent) { emit progress_update(percent); };
        events.status = [this](const std::string& main, const std::string& sub) {
            emit status_update(QString::fromStdString(main), QString::fromStdString(sub));
        };
        outcome = job.run(events);
    } catch (const std::exception& error) {
        outcome.kind = CrashReportOutcome::Kind::Failed;
        outcome.error = std::string("Runtime Exception: ") + error.what();
    } catch (...) {
        outcome.kind = CrashReportOutcome::Kind::Failed;
        outcome.error = "Runtime Exception: unknown error";
    }
    try {
        if (database) database->close();
    } catch (...) {
    }

    switch (outcome.kind) {
        case CrashReportOutcome::Kind::Sent:
            emit finished_success(outcome.records, static_cast<int>(outcome.bytes));
            break;
        case CrashReportOutcome::Kind::NothingToSend:
            emit finished_success(0, 0);
            break;
        case CrashReportOutcome::Kind::Failed:
            emit finished_error(QString::fromStdString(outcome.error));
            break;
        case CrashReportOutcome::Kind::Stopped:
            break;
    }
}

}  // namespace quorvane
