#pragma once
// The Backup page: reads the driver inventory once on a worker thread, shows
// it as a category tree with boxes and a details pane, and backs the ticked
// drivers up into one archive in the backup folder.

#include <QPointer>
#include <QString>

#include <unordered_map>
#include <vector>

#include "base/app_state.h"
#include "core/worker.h"
#include "engine/driver.h"
#include "ui/page.h"

class QHBoxLayout;
class QLabel;
class QLayout;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace quorvane {

class APIClient;
class BottomRibbon;
class Database;
class DriverBackupWorker;
class DriverBkScanWorker;

class BackupPage : public Page {
    Q_OBJECT
public:
    BackupPage(Database* database, BottomRibbon* bottom_ribbon = nullptr, APIClient* api_client = nullptr,
               QWidget* parent = nullptr);
    // Waits for a worker that still runs: both use what the page was given.
    ~BackupPage() override;

    std::vector<Driver> get_selected_drivers() const;
    void update_button_state();
    void on_start_backup();

    bool loading() const { return loading_; }
    bool backing_up() const { return backup_thread_.is_running(); }
    DriverBackupWorker* backup_worker() const;

    std::vector<Driver> drivers;
    std::unordered_map<const QTreeWidgetItem*, Driver> driver_lookup;

    QTreeWidget* driver_tree = nullptr;
    QLabel* selected_count_label = nullptr;
    QLabel* loading_label = nullptr;
    QProgressBar* progress_bar = nullptr;
    QLabel* detail_name = nullptr;
    QLabel* detail_date = nullptr;
    QLabel* detail_version = nullptr;
    QLabel* detail_provider = nullptr;
    QPushButton* start_btn = nullptr;

signals:
    // The page left its loading state, with the inventory or with an error.
    void inventory_ready();
    // A run's result box was closed.
    void run_ended();

private:
    void _load_drivers();
    void _show_loading(bool visible);
    void _populate_tree();
    void _update_selected_count();
    void _handle_item_check(QTreeWidgetItem* item, int column);
    void _on_driver_selected();
    void _on_scan_finished(const std::vector<Driver>& list);
    void _on_scan_error(const QString& message);
    void _on_backup_status(const QString& text);
    void _on_backup_finished(const QString& archive_path);
    void _on_backup_incomplete(const QString& archive_path, const QString& message);
    void _on_backup_error(const QString& message);
    // The common end of a run once its result box is closed.
    void end_run();
    QLabel* _create_detail_row(QLayout* layout, const QString& caption);

    WorkerThread scan_thread_;
    WorkerThread backup_thread_;
    bool loading_ = false;
};

}  // namespace quorvane
