#pragma once
// The crash reporter's upload thread: opens its own store and client, runs one
// report and tells the window through queued signals.

#include <QString>
#include <QThread>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace quorvane {

class CrashReportJob;
class Database;

// Where a report comes from and goes to; the defaults are the installed program's.
struct CrashReportTarget {
    std::filesystem::path db_path;  // empty: the store in the app-data folder
    std::string base_url;           // empty: API_BASE_URL
    std::string ca_bundle;          // empty: the client's default trust
    std::filesystem::path logs_dir; // empty: LOGS_DIR_PATH
};

class CrashReportWorker : public QThread {
    Q_OBJECT
public:
    explicit CrashReportWorker(CrashReportTarget target = {});
    ~CrashReportWorker() override;

    // The worker's own store, opened on its thread; its connection is closed
    // when the run ends.
    std::unique_ptr<Database> database;

    // Stops a pending or running report and waits until the thread has ended.
    // False when the report had already been accepted (its outcome follows).
    bool stop_and_wait();

signals:
    void progress_update(int percent);
    void status_update(const QString& main, const QString& sub);
    void finished_success(int records, int bytes);
    void finished_error(const QString& message);

protected:
    void run() override;

private:
    CrashReportTarget target_;
    std::mutex job_mutex_;
    CrashReportJob* job_ = nullptr;  // while run() holds one
    bool stop_requested_ = false;    // under job_mutex_
    bool accepted_ = false;          // under job_mutex_
};

}  // namespace quorvane
