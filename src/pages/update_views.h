#pragma once
// The widgets of a driver update run on the Scan page: the three step views
// (backup, download, install), the activity log console under them, and the
// result view at the end. They are passive: the page connects the update
// worker's queued signals to their slots and reads their two button signals.

#include <QString>
#include <QWidget>

#include <vector>

#include "engine/update_record.h"

class QLabel;
class QMovie;
class QProgressBar;
class QPushButton;
class QTextEdit;

namespace quorvane {

// What sets one step view apart from the others.
struct StepViewLook {
    QString (*view_style)();
    QString (*task_bar_style)();
    QString (*total_bar_style)();
    const char* title;
    const char* initial_text;
    int item_min_height;
    const char* task_caption;
    QString (*task_percent_style)();
    int gap_after_task_bar;
    const char* total_caption;
    QString (*total_percent_style)();
    const char* item_prefix;
    bool new_item_clears_task_label;
};

class UpdateStepView : public QWidget {
    Q_OBJECT
public:
    // The percentage of the total bar: the integer part of done x 100 / total,
    // kept within 0 to 100; no total gives 0.
    static int total_percent(int current, int total);

    void set_current_driver(const QString& name);
    void update_current_progress(int percent);
    void update_total_progress(int current, int total);
    // Back to the starting numbers: both bars 0, both labels "0%".
    void reset_progress();

    QLabel* title_label = nullptr;
    QLabel* current_driver_label = nullptr;
    QLabel* task_percent_label = nullptr;
    QProgressBar* current_progress = nullptr;
    QLabel* total_percent_label = nullptr;
    QProgressBar* total_progress = nullptr;

protected:
    UpdateStepView(const StepViewLook& look, const std::vector<UpdateRecord>& updates);

private:
    const StepViewLook& look_;
};

class BackupDriversView : public UpdateStepView {
    Q_OBJECT
public:
    explicit BackupDriversView(const std::vector<UpdateRecord>& updates = {});
};

class DownloadDriversView : public UpdateStepView {
    Q_OBJECT
public:
    explicit DownloadDriversView(const std::vector<UpdateRecord>& updates = {});
};

class InstallDriversView : public UpdateStepView {
    Q_OBJECT
public:
    explicit InstallDriversView(const std::vector<UpdateRecord>& updates = {});
};

// The coloured log of one update run: one line per message, never markup.
class ConsoleLogWidget : public QWidget {
    Q_OBJECT
public:
    explicit ConsoleLogWidget(QWidget* parent = nullptr);

    void log(const QString& message, const QString& level = QStringLiteral("info"));

    QTextEdit* console = nullptr;
};

class InstallSuccessView : public QWidget {
    Q_OBJECT
public:
    InstallSuccessView(const UpdateSummary& summary, int total_updates, bool reboot_required = false);

    // The summary's lines: installed, failed installations, failed downloads,
    // and the reason of a run that stopped on an unexpected error.
    static QString summary_text(const UpdateSummary& summary);

    bool reboot_required;
    QMovie* status_movie = nullptr;
    QLabel* icon_label = nullptr;
    QLabel* title_label = nullptr;
    QLabel* summary_label = nullptr;
    QLabel* box_label = nullptr;
    QPushButton* finish_btn = nullptr;
    QPushButton* restart_btn = nullptr;

signals:
    void finish_clicked();
    void restart_clicked();
};

}  // namespace quorvane
