#pragma once
// The crash reporter's upload worker: opens its own store and client on its
// thread, runs one report and tells the window through queued signals.

#include <QString>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "core/worker.h"

namespace quorvane {

class CrashReportJob;
class Database;

// Where a report comes from and goes to; the defaults are the installed program's.
struct CrashReportTarget {
    std::filesystem::path db_path;   // empty: the store in the app-data folder
    std::string base_url;            // empty: API_BASE_URL
    std::string ca_bundle;           // empty: the client's default trust
    std::filesystem::path logs_dir;  // empty: LOGS_DIR_PATH
};

class CrashReportWorker : public Worker {
    Q_OBJECT
public:
    explicit CrashReportWorker(CrashReportTarget target = {});
    ~CrashReportWorker() override;

    // The worker's own store, opened on its thread; its connection is closed
    // when the run ends.
    std::unique_ptr<Database> database;

    // True once the backend has taken this run's report: a stop then no longer
    // keeps it from being marked and shown as sent.
    bool accepted() const;
    std::string worker_name() const override { return "CrashReportWorker"; }

signals:
    void progress_update(int percent);
    void status_update(const QString& main, const QString& sub);
    void finished_success(int records, int bytes);
    void finished_error(const QString& message);

protected:
    void work() override;
    void on_failure(const std::string& message) override;
    void on_stop_requested() override;

private:
    CrashReportTarget target_;
    mutable std::mutex job_mutex_;
    CrashReportJob* job_ = nullptr;  // while work() holds one
    bool accepted_ = false;
};

}  // namespace quorvane
