#pragma once
// The cleaner's scan and clean, each run once on a thread of its own and reported
// by queued signals. Both stop early when asked: between entries, and a scan also
// during its pauses; the run still ends with its one `finished`.

#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "core/worker.h"
#include "engine/system_cleaner.h"

namespace quorvane {

// A pause that a stop request ends at once.
class StoppablePause {
public:
    void wake();
    // Waits `pause` unless `stopped` turns true first; true when stopped.
    bool wait(std::chrono::milliseconds pause, const StopRequested& stopped);

private:
    std::mutex mutex_;
    std::condition_variable woken_;
};

// The scan's pacing: before each item, and after each browser.
struct ScanPauses {
    std::chrono::milliseconds before_item{600};
    std::chrono::milliseconds after_browser{200};
};

class ScanWorker : public Worker {
    Q_OBJECT
public:
    explicit ScanWorker(ScanPauses pauses = {}, QObject* parent = nullptr);
    std::string worker_name() const override { return "Cleaner scan worker"; }

signals:
    void status_changed(const QString& heading, const QString& path, int percent);
    // Every target in order, then every present browser.
    void finished(const quorvane::CleanerSizes& results);

protected:
    void work() override;
    void on_failure(const std::string&) override { emit finished(results_); }
    void on_stop_requested() override { pause_.wake(); }

private:
    SystemCleaner cleaner;
    ScanPauses pauses_;
    StoppablePause pause_;
    CleanerSizes results_;
};

class CleanWorker : public Worker {
    Q_OBJECT
public:
    explicit CleanWorker(std::vector<std::string> items, QObject* parent = nullptr);
    std::string worker_name() const override { return "Cleaner clean worker"; }

signals:
    void progress(int percent);
    void task_progress(int value);
    void finished(qint64 freed);

protected:
    void work() override;
    void on_failure(const std::string&) override { emit finished(freed_); }

private:
    std::vector<std::string> selected_items;
    SystemCleaner cleaner;
    qint64 freed_ = 0;
};

}  // namespace quorvane

Q_DECLARE_METATYPE(quorvane::CleanerSizes)
