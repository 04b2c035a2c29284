/*
 * Measures and cleans the cleaner's items on worker threads that can be stopped early. Both
 * workers check for a stop between items and pass the same check into the cleaner calls; the scan
 * also pauses through StoppablePause. A stopped run still emits `finished`, with what it has
 * gathered so far.
 */
#include "engine/cleaner_workers.h"

#include "core/qt_text.h"

namespace quorvane {

// The stop has to be requested before this call, since a woken waiter checks it again and
// otherwise sleeps on.
void StoppablePause::wake() {
    { std::lock_guard<std::mutex> lock(mutex_); }  // a waiter between its check and its sleep sees the stop
    woken_.notify_all();
}

// True means stopped, false that the full pause went by. `stopped` runs with the mutex held, so it
// must not call wake().
bool StoppablePause::wait(std::chrono::milliseconds pause, const StopRequested& stopped) {
    std::unique_lock<std::mutex> lock(mutex_);
    return woken_.wait_for(lock, pause, stopped);
}

ScanWorker::ScanWorker(ScanPauses pauses, QObject* parent) : Worker(parent), pauses_(pauses) {
    // Queued signals between threads can carry only registered types.
    qRegisterMetaType<CleanerSizes>();
}

void ScanWorker::work() {
    const StopRequested stop = [this] { return stop_requested(); };
    const auto& targets = cleaner.targets();
    const int n = static_cast<int>(targets.size());
    for (int k = 1; k <= n && !stop(); ++k) {
        const auto& target = targets[k - 1];
        // Folders fill the first half: 4 targets give 12, 25, 37 and 50, each sent before its
        // folder is measured.
        emit status_changed("Scanning Folders", to_qstring(target.folder_text), k * 50 / n);
        if (pause_.wait(pauses_.before_item, stop)) break;
        results_.emplace_back(target.name, cleaner.item_size(target.name, {}, stop));
    }
    const auto browsers = stop() ? BrowserPaths{} : cleaner.get_browser_paths();
    const int m = static_cast<int>(browsers.size());
    for (int k = 1; k <= m && !stop(); ++k) {
        const auto& [name, folder] = browsers[k - 1];
        emit status_changed("Scanning Your Browsers", "Checking " + to_qstring(name) + "...", 50 + k * 50 / m);
        if (pause_.wait(pauses_.before_item, stop)) break;
        results_.emplace_back(name, cleaner.get_browser_cache_size(name, folder, stop));
        if (pause_.wait(pauses_.after_browser, stop)) break;
    }
    if (!stop()) emit status_changed("Scan Complete", QString(), 100);
    emit finished(results_);
}

CleanWorker::CleanWorker(std::vector<std::string> items, QObject* parent)
    : Worker(parent), selected_items(std::move(items)) {}

void CleanWorker::work() {
    const StopRequested stop = [this] { return stop_requested(); };
    const int n = static_cast<int>(selected_items.size());
    const auto browsers = n > 0 ? cleaner.get_browser_paths() : BrowserPaths{};
    for (int k = 1; k <= n && !stop(); ++k) {
        emit task_progress(0);
        freed_ += cleaner.clean_item(selected_items[k - 1], browsers, stop);
        emit task_progress(100);
        // Overall progress, 33, 66 and 100 for 3 items, while task_progress restarts at 0 for each
        // one.
        emit progress(k * 100 / n);
    }
    emit finished(freed_);
}

}  // namespace quorvane
