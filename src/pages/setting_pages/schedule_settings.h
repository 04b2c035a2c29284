#pragma once
// The Schedule tab of the Settings page: the automatic scan once, every day,
// every week on chosen days, or never; kept as the schedule record under
// `schedule_run` and mirrored into the scheduled scan task, with the next run shown.

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scheduled_scan_task.h"

class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class QVBoxLayout;

namespace quorvane {

class Database;

// A card of the tab: a frame with a header and the widget its controls go in.
struct ScheduleCard {
    QFrame* frame = nullptr;
    QWidget* content = nullptr;
};

class ScheduleSettings : public QWidget {
    Q_OBJECT
public:
    explicit ScheduleSettings(Database* database, QWidget* parent = nullptr);

    // The record the form makes, or nothing (after the error box) when it makes none.
    std::optional<nlohmann::ordered_json> collect_form_data();
    void save_settings();
    void load_settings();
    // The run text (possibly empty) and whether the run is still ahead, seen from `now`.
    static std::pair<QString, bool> calculate_next_run(const nlohmann::json& schedule,
                                                       const QDateTime& now = QDateTime::currentDateTime());
    void update_next_run_label(const QString& next_run, bool is_valid);
    void set_next_run_text(const QString& run_time, const QString& label = "Next");
    bool update_windows_scheduler(const nlohmann::json& schedule);

    ScheduledScanTask& scheduler() { return scheduler_; }

    QButtonGroup* type_group = nullptr;
    QRadioButton* radio_once = nullptr;
    QRadioButton* radio_daily = nullptr;
    QRadioButton* radio_weekly = nullptr;
    QRadioButton* radio_never = nullptr;
    std::vector<std::pair<QString, QCheckBox*>> day_checkboxes;  // Monday first
    QDateEdit* date_edit = nullptr;
    QTimeEdit* time_edit = nullptr;
    QLabel* next_run_label = nullptr;
    QLabel* clock_label = nullptr;
    QPushButton* apply_btn = nullptr;
    ScheduleCard type_frame, next_run_frame, days_frame, dt_frame;

private:
    void _build_ui();
    // A card added to `column`.
    ScheduleCard create_card(const QString& title_text, QBoxLayout* column);
    void _update_ui_states();
    QString checked_type_text() const;

    Database* database;
    ScheduledScanTask scheduler_;
};

}  // namespace quorvane
