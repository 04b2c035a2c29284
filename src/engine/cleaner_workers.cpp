#include "engine/cleaner_workers.h"

#include "core/qt_text.h"

namespace quorvane {

void CooperativeStop::request() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
    }
    woken_.notify_all();
}

bool CooperativeStop::pause(std::chrono::milliseconds pause) {
    std::unique_lock<std::mutex> lock(mutex_);
    return woken_.wait_for(lock, pause, [this] { return stopped_.load(); });
}

ScanWorker::ScanWorker(ScanPauses pauses, QObject* parent) : QObject(parent), pauses_(pauses) {
    qRegisterMetaType<CleanerSizes>();
}

void ScanWorker::run() {
    CleanerSizes results;
    try {
        const auto stop = stop_.predicate();
        const auto& targets = cleaner.targets();
        const int n = static_cast<int>(targets.size());
        for (int k = 1; k <= n && !stop_.requested(); ++k) {
            const auto& target = targets[k - 1];
            emit status_changed("Scanning Folders", to_qstring(target.folder_text), k * 50 / n);
            if (stop_.pause(pauses_.before_item)) break;
            results.emplace_back(target.name, cleaner.item_size(target.name, {}, stop));
        }
        const auto browsers = stop_.requested() ? BrowserPaths{} : cleaner.get_browser_paths();
        const int m = static_cast<int>(browsers.size());
        for (int k = 1; k <= m && !stop_.requested(); ++k) {
            const auto& [name, folder] = browsers[k - 1];
            emit status_changed("Scanning Your Browsers", "Checking " + to_qstring(name) + "...", 50 + k * 50 / m);
            if (stop_.pause(pauses_.before_item)) break;
            results.emplace_back(name, cleaner.get_browser_cache_size(name, folder, stop));
            if (stop_.pause(pauses_.after_browser)) break;
        }
        if (!stop_.requested()) emit status_changed("Scan Complete", QString(), 100);
    } catch (...) {
        // Only running out of memory gets here; the sizes so far are still reported.
    }
    emit finished(results);
}

CleanWorker::CleanWorker(std::vector<std::string> items, QObject* parent)
    : QObject(parent), selected_items(std::move(items)) {}

void CleanWorker::run() {
    qint64 total = 0;
    try {
        const auto stop = stop_.predicate();
        const int n = static_cast<int>(selected_items.size());
        const auto browsers = n > 0 ? cleaner.get_browser_paths() : BrowserPaths{};
        for (int k = 1; k <= n && !stop_.requested(); ++k) {
            emit task_progress(0);
            total += cleaner.clean_item(selected_items[k - 1], browsers, stop);
            emit task_progress(100);
            emit progress(k * 100 / n);
        }
    } catch (...) {
        // Only running out of memory gets here; what was freed so far is still reported.
    }
    emit finished(total);
}

}  // namespace quorvane
