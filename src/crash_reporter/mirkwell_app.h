#pragma once
// The crash reporter's only window: says the application has stopped and, when
// crash reports are allowed, runs one upload 1500 ms after it opens.

#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include "crash_reporter/crash_report_worker.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QCloseEvent;

namespace quorvane {

class MirkwellApp : public QWidget {
    Q_OBJECT
public:
    static constexpr int WINDOW_WIDTH = 450;
    static constexpr int HEIGHT_WITH_REPORT = 300;
    static constexpr int HEIGHT_PLAIN = 200;
    static constexpr int AUTO_START_DELAY_MS = 1500;
    static constexpr int CLOSE_DELAY_MS = 1800;

    // Reads the crash-report setting from the store once, then closes it again.
    MirkwellApp();
    // With the setting given and the report's source and destination chosen.
    MirkwellApp(bool send_telemetry, CrashReportTarget target);

    QPointer<CrashReportWorker> worker;
    WorkerThread worker_thread;  // runs `worker`; stopped and waited for before the window goes
    QTimer* auto_start_timer = nullptr;
    bool _send_telemetry = false;
    QLabel* status_label = nullptr;
    QLabel* sub_status_label = nullptr;
    QProgressBar* progress_bar = nullptr;
    QPushButton* cancel_btn = nullptr;
    QPushButton* close_btn = nullptr;

    void start_sync();
    void _on_worker_status(const QString& main, const QString& sub);
    void _on_worker_progress(int percent);
    void on_success(int records, int bytes);
    void on_error(const QString& message);
    void handle_cancel();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void init_ui();
    QWidget* _build_error_banner();
    QWidget* _build_telemetry_section();
    QWidget* _build_button_row();
    QWidget* _make_divider();
    void _apply_styles();
    // True when the upload stopped before the backend took the report.
    bool _stop_worker();
    void _show_status(const QString& main, const QString& sub);
    void _fit_height();

    CrashReportTarget target_;
    bool _report_stopped = false;  // the run was stopped before the backend took it
};

}  // namespace quorvane
