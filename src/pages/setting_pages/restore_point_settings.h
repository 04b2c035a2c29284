#pragma once
// The Restore Point tab of the Settings page: lists the computer's System
// Restore points on loader threads, starts the restore wizard and removes a
// point. Only the newest load fills the table; every loader is waited for
// before the tab goes.

#include <QMetaType>
#include <QString>
#include <QThread>  // WorkerThread members need the complete type
#include <QWidget>

#include <list>
#include <memory>
#include <utility>
#include <vector>

#include "core/worker.h"
#include "engine/restore_points.h"

class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace quorvane {

class Database;

using RestorePointList = std::vector<RestorePointRecord>;

// One listing, run once on a thread of its own.
class RestorePointsLoader : public Worker {
    Q_OBJECT
public:
    RestorePointsLoader(Database* database, int generation, RestorePointQuery query);
    std::string worker_name() const override { return "RestorePointsLoader"; }

signals:
    // The list (empty on failure) and the load it belongs to; once per run.
    void finished(const quorvane::RestorePointList& points, int generation);

protected:
    void work() override;
    void on_failure(const std::string& message) override;

private:
    Database* database_;
    int generation_;
    RestorePointQuery query_;
    bool delivered_ = false;
};

class RestorePointSettings : public QWidget {
    Q_OBJECT
public:
    explicit RestorePointSettings(Database* database, QWidget* parent = nullptr);
    ~RestorePointSettings() override;

    // Starts a new listing and returns at once.
    void start_loading();
    void populate_table(const RestorePointList& points);
    std::pair<bool, QString> delete_restore_point_native(std::int64_t seq_num);

    QTableWidget* table = nullptr;
    QPushButton* remove_btn = nullptr;
    QPushButton* restore_btn = nullptr;

    // Where the listing comes from; tests wrap the stand-in's query.
    RestorePointQuery query = platform::query_system_restore_points;
    int running_loads() const;
    bool showing_empty_state() const { return empty_state_; }

signals:
    void busy_changed(bool busy);

private:
    void setup_ui();
    void _create_header();
    void _create_table();
    void _create_buttons();
    void on_loading_complete(const RestorePointList& points, int generation);
    void on_selection_changed();
    void on_restore_clicked();
    void on_remove_clicked();
    void set_buttons_enabled(bool enabled);
    void set_busy(bool busy);
    void drop_ended_loads();

    Database* database;
    QVBoxLayout* main_layout = nullptr;
    std::list<std::unique_ptr<WorkerThread>> loads_;
    int generation_ = 0;
    bool busy_ = false;  // a true was sent and its false is still owed
    bool empty_state_ = false;
};

}  // namespace quorvane

Q_DECLARE_METATYPE(quorvane::RestorePointList)
