#pragma once
// The Cleaner page: measures the cleaner's items, lists them as ticked boxes with
// their sizes, frees the ticked ones when the ring is clicked, and shows what was
// freed. Measuring and freeing run on worker threads that the page owns; when the
// page goes they are stopped between entries and waited for.

#include <QString>
#include <QThread>  // WorkerThread members need the complete type

#include <string>
#include <utility>
#include <vector>

#include "base/app_state.h"
#include "core/worker.h"
#include "engine/cleaner_workers.h"
#include "engine/system_cleaner.h"
#include "ui/page.h"

class QCheckBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLayout;
class QProgressBar;
class QVBoxLayout;
class QWidget;

namespace quorvane {

class APIClient;
class BottomRibbon;
class CircularProgressRing;
class Database;

class CleanerPage : public Page {
    Q_OBJECT
public:
    explicit CleanerPage(Database* database, BottomRibbon* bottom_ribbon = nullptr, APIClient* api_client = nullptr,
                         ScanPauses pauses = {}, QWidget* parent = nullptr);

    void start_cleaning();
    // The ticked items that can still be cleaned, in grid order.
    std::vector<std::string> get_selected_items() const;
    void update_task_progress(int percent);
    void update_total_progress(int percent);
    void show_result(qint64 freed);

    const SystemCleaner& system_cleaner() const { return cleaner; }
    const CleanerSizes& last_scan() const { return scan_results; }
    const std::vector<std::pair<std::string, QCheckBox*>>& item_boxes() const { return item_checkboxes; }
    bool scanning() const { return scan_thread_.is_running(); }
    bool cleaning() const { return clean_thread_.is_running(); }

    // The widgets of the current view.
    CircularProgressRing* progress_ring = nullptr;
    QWidget* scan_container = nullptr;
    QLabel* scan_heading = nullptr;
    QLabel* scan_path = nullptr;
    QLabel* subtitle = nullptr;
    QFrame* result_container = nullptr;
    QLabel* result_label = nullptr;
    QFrame* grid_card = nullptr;
    QLabel* selected_count_label = nullptr;
    QCheckBox* select_all_cb = nullptr;
    QGridLayout* checkbox_grid = nullptr;
    QFrame* details_row = nullptr;
    QLabel* task_percent_label = nullptr;
    QProgressBar* task_progress = nullptr;
    QLabel* total_percent_label = nullptr;
    QProgressBar* total_progress = nullptr;

private:
    void _show_scan_ui();
    void _update_scan_status(const QString& heading, const QString& path, int percent);
    void _on_scan_finished(const CleanerSizes& results);
    void _clear_layout(QLayout* layout);
    void _build_ui();
    QCheckBox* _create_item_checkbox(const QString& label, bool ticked = true);
    void _populate_tree();
    void _toggle_select_all(int state);
    void _update_selected_count();

    SystemCleaner cleaner;
    ScanPauses pauses_;
    QVBoxLayout* main_layout = nullptr;
    CleanerSizes scan_results;
    std::vector<std::pair<std::string, QCheckBox*>> item_checkboxes;
    // Declared last: they go first, stopping their workers while the page is whole.
    WorkerThread scan_thread_;
    WorkerThread clean_thread_;
};

}  // namespace quorvane
