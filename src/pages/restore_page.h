#pragma once
// The Restore page: lists the archives of the backup folder, reads the
// metadata of the one the user clicks, lets the user choose its drivers in a
// category tree and restores them on a worker thread, with a progress view
// and a result view that offers the restart when one is needed.

#include <QPointer>
#include <QString>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/app_state.h"
#include "core/worker.h"
#include "ui/page.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedLayout;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace quorvane {

class APIClient;
class BottomRibbon;
class Database;
class DriverRestoreWorker;
class RestartManager;
class RestoreProgressView;
class RestoreSuccessView;

class RestorePage : public Page {
    Q_OBJECT
public:
    // How long the listing's bar runs before the folder is read; tests shorten it.
    static int& listing_delay_ms();

    RestorePage(Database* database, BottomRibbon* bottom_ribbon = nullptr, APIClient* api_client = nullptr,
                QWidget* parent = nullptr);
    // Stops a run before its next driver and waits for it: it uses the store.
    ~RestorePage() override;

    void on_backup_selected(QTreeWidgetItem* item, int column);
    void on_start_restore();
    std::vector<std::string> get_selected_drivers() const;
    void update_button_state();

    // The archive whose metadata was read last, bound to it; none after a failed read.
    const std::optional<std::filesystem::path>& loaded_archive() const { return metadata_path_; }
    bool listing() const { return listing_; }
    bool restoring() const { return restore_thread_.is_running(); }
    DriverRestoreWorker* restore_worker() const;
    QWidget* current_view() const;

    std::optional<std::string> backup_root;
    std::vector<std::string> backup_files;
    std::optional<nlohmann::ordered_json> metadata;
    std::unordered_map<const QTreeWidgetItem*, std::string> driver_lookup;

    QStackedLayout* stack = nullptr;
    QWidget* page_select = nullptr;
    QWidget* page_restore = nullptr;
    QTreeWidget* backup_tree = nullptr;
    QLabel* loading_label = nullptr;
    QProgressBar* progress_bar = nullptr;
    QLabel* found_count_label = nullptr;
    QLabel* detail_label = nullptr;
    QPushButton* start_btn = nullptr;
    QTreeWidget* driver_tree = nullptr;
    QLabel* selected_count_label = nullptr;
    QPushButton* back_btn = nullptr;
    QPushButton* restore_btn = nullptr;
    QPointer<RestoreProgressView> progress_view;
    QPointer<RestoreSuccessView> success_view;
    std::unique_ptr<RestartManager> restart_manager;

signals:
    // The listing has reached its outcome (after its box, where one is shown).
    void listing_done();
    // A run has ended: on the result view, or back on the backup choice.
    void run_ended();

private:
    void _build_select_page();
    void _build_restore_page();
    void _load_backups();
    void _advance_progress();
    void _populate_backup_tree();
    void _populate_driver_tree();
    void _handle_item_check(QTreeWidgetItem* item, int column);
    void _update_selected_count();
    void _final_restore();
    void _on_restore_error(const QString& message);
    void _on_restore_finished();
    void _return_to_main();
    void show_result(const std::vector<std::string>& restored, int failed);
    void end_listing();
    void forget_archive(const QString& details);

    double _progress_value = 0;
    double _progress_step = 1;
    QPointer<QTimer> _progress_timer;
    std::optional<std::filesystem::path> metadata_path_;
    WorkerThread restore_thread_;
    bool listing_ = false;
};

}  // namespace quorvane
