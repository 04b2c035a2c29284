#pragma once
// The cleaner's scan and clean, each run once on a thread of its own and reported
// by queued signals. Both stop early when asked: between entries, and a scan also
// during its pauses; the run still ends with its one `finished`.

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "engine/system_cleaner.h"

namespace quorvane {

// A stop request that wakes a pause at once.
class CooperativeStop {
public:
    void request();
    bool requested() const { return stopped_.load(); }
    // Waits `pause` unless a stop comes first; true when stopped.
    bool pause(std::chrono::milliseconds pause);
    StopRequested predicate() const {
        return [this] { return requested(); };
    }

private:
    std::atomic<bool> stopped_{false};
    std::mutex mutex_;
    std::condition_variable woken_;
};

// The scan's pacing: before each item, and after each browser.
struct ScanPauses {
    std::chrono::milliseconds before_item{600};
    std::chrono::milliseconds after_browser{200};
};

class ScanWorker : public QObject {
    Q_OBJECT
public:
    explicit ScanWorker(ScanPauses pauses = {}, QObject* parent = nullptr);

    // Safe from any thread.
    void request_stop() { stop_.request(); }

public slots:
    void run();

signals:
    void status_changed(const QString& heading, const QString& path, int percent);
    // Every target in order, then every present browser.
    void finished(const quorvane::CleanerSizes& results);

private:
    SystemCleaner cleaner;
    ScanPauses pauses_;
    CooperativeStop stop_;
};

class CleanWorker : public QObject {
    Q_OBJECT
public:
    explicit CleanWorker(std::vector<std::string> selected_items, QObject* parent = nullptr);

    // Safe from any thread.
    void request_stop() { stop_.request(); }

public slots:
    void run();

signals:
    void progress(int percent);
    void task_progress(int value);
    void finished(qint64 freed);

private:
    std::vector<std::string> selected_items;
    SystemCleaner cleaner;
    CooperativeStop stop_;
};

}  // namespace quorvane

Q_DECLARE_METATYPE(quorvane::CleanerSizes)
