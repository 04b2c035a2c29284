#pragma once
// The views of a restore run: its progress while the worker runs, and its
// result, which offers the restart when a restored driver needs one.

#include <QWidget>

#include <string>
#include <vector>

class QLabel;
class QMovie;
class QProgressBar;
class QPushButton;

namespace quorvane {

class RestoreProgressView : public QWidget {
    Q_OBJECT
public:
    explicit RestoreProgressView(int total_drivers_count, QWidget* parent = nullptr);

    void update_status(const QString& text);
    void update_current_val(int percent);
    void update_total_val(int percent);

    int total_count;
    QLabel* status_label = nullptr;
    QLabel* task_percent_label = nullptr;
    QProgressBar* current_progress_bar = nullptr;
    QLabel* total_percent_label = nullptr;
    QProgressBar* total_progress_bar = nullptr;
};

class RestoreSuccessView : public QWidget {
    Q_OBJECT
public:
    // `drivers_restored`: the distinct drivers whose packages went in; `failed`:
    // how many chosen drivers could not be restored (a partly failed run).
    RestoreSuccessView(const std::vector<std::string>& drivers_restored, bool reboot_required = false, int failed = 0,
                       QWidget* parent = nullptr);

    bool reboot_required;
    QMovie* tick_movie = nullptr;
    QLabel* title_label = nullptr;
    QLabel* count_label = nullptr;
    QPushButton* restart_btn = nullptr;  // only when a restart is required
    QPushButton* finish_btn = nullptr;

signals:
    void finish_clicked();
    void restart_clicked();
};

// "Successfully restored <n> driver(s) from backup." with the plural unless n is 1.
QString restored_count_text(std::size_t count);

}  // namespace quorvane
