/*
 * Shows the crash window and, if telemetry is allowed, sends a report by itself after a short
 * delay. The timer calls `start_sync`, which hands a worker to `worker_thread`, and the worker's
 * signals drive the status texts and the progress bar. Canceling and closing both go through
 * `_stop_worker`, which waits for the run to end. `_report_stopped` then mutes signals that are
 * still queued, unless the backend had already taken the report.
 */
#include "crash_reporter/mirkwell_app.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "base/app_state.h"
#include "base/assets.h"
#include "base/config.h"
#include "core/database/database.h"
#include "core/qt_text.h"
#include "crash_reporter/crash_report_worker.h"
#include "ui/styles/styles.h"
#include "ui/widget_kit.h"

namespace quorvane {

namespace {

// Created without a parent; the row's layout gives it one when it is added.
QPushButton* hand_button(const QString& text, const char* name) {
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Opens the store just for this one setting and closes it before the window is built; the worker
// later opens a connection of its own.
bool telemetry_allowed() {
    Database database;
    const bool allowed = database.get_bool(AppDbSettings::SEND_TELEMETRY);
    database.close();
    return allowed;
}

}  // namespace

MirkwellApp::MirkwellApp() : MirkwellApp(telemetry_allowed(), {}) {}

MirkwellApp::MirkwellApp(bool send_telemetry, CrashReportTarget target) : target_(std::move(target)) {
    // Created even without telemetry, because `_stop_worker` stops it unconditionally.
    auto_start_timer = new QTimer(this);
    // Has to be set before `init_ui`, which decides by it which widgets exist. Without telemetry
    // the status labels, the progress bar and the cancel button are not built, and the timer that
    // leads to the code using them is not started.
    _send_telemetry = send_telemetry;
    init_ui();
    if (_send_telemetry) {
        auto_start_timer->setSingleShot(true);
        connect(auto_start_timer, &QTimer::timeout, this, &MirkwellApp::start_sync);
        auto_start_timer->start(AUTO_START_DELAY_MS);
    }
}

void MirkwellApp::init_ui() {
    setWindowTitle(to_qstring(Config::APP_NAME + " - Crash Reporter"));
    setWindowFlags(Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowSystemMenuHint);
    setWindowIcon(QIcon(to_qstring(assets::APP_ICON)));
    _apply_styles();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_build_error_banner());
    layout->addWidget(_make_divider());
    if (_send_telemetry) {
        layout->addWidget(_build_telemetry_section());
        layout->addWidget(_make_divider());
    }
    layout->addWidget(_build_button_row());
    // Comes last, since the height is measured from the finished layout.
    _fit_height();
}

// Fixed at its width; taller than its usual height only where this system's
// fonts wrap the texts onto more lines than fit.
void MirkwellApp::_fit_height() {
    // The style has to be applied before measuring, as it can change fonts and margins.
    ensurePolished();
    const int usual = _send_telemetry ? HEIGHT_WITH_REPORT : HEIGHT_PLAIN;
    // The larger value wins: with a usual height of 300 and texts needing 330, the window becomes
    // 330 high.
    setFixedSize(WINDOW_WIDTH, std::max(usual, layout()->totalHeightForWidth(WINDOW_WIDTH)));
}

QWidget* MirkwellApp::_build_error_banner() {
    auto* banner = new QWidget;
    banner->setObjectName("ErrorBanner");
    auto* layout = new QVBoxLayout(banner);
    layout->setContentsMargins(20, 15, 20, 15);
    layout->setSpacing(8);
    layout->addWidget(kit::plain_label("Application Halted", {.name = "MainStatus"}));

    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(styles::crash_reporter_rule_style());
    layout->addWidget(line);
    layout->addSpacing(10);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* accent = new QFrame;
    accent->setObjectName("RedAccent");
    accent->setFixedWidth(3);
    row->addWidget(accent);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(kit::plain_label("Unexpected Application Error", {.name = "ErrorTitle"}));
    auto* body = kit::plain_label(
        "The application encountered an unhandled error and could not continue.\nPlease restart the application.",
        {.name = "ErrorBody"});
    // Wrapping makes the height depend on the width, which is why `_fit_height` asks the layout
    // for its height at the window's width.
    body->setWordWrap(true);
    column->addWidget(body);
    row->addLayout(column);
    layout->addLayout(row);
    return banner;
}

QWidget* MirkwellApp::_build_telemetry_section() {
    auto* section = new QWidget;
    section->setObjectName("TelemetrySection");
    // Makes a plain QWidget paint the background that a style sheet gives it.
    section->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(20, 14, 20, 14);
    layout->setSpacing(6);
    status_label = kit::plain_label("Collecting Diagnostics Data...", {.name = "StatusMain"});
    sub_status_label =
        kit::plain_label("Please wait while we collect information about the problem.", {.name = "StatusSub"});
    sub_status_label->setWordWrap(true);
    progress_bar = new QProgressBar;
    progress_bar->setRange(0, 100);
    progress_bar->setValue(0);
    progress_bar->setTextVisible(true);
    layout->addWidget(status_label);
    layout->addWidget(sub_status_label);
    layout->addWidget(progress_bar);
    return section;
}

QWidget* MirkwellApp::_build_button_row() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(20, 10, 20, 10);
    layout->addStretch();
    if (_send_telemetry) {
        cancel_btn = hand_button("Cancel Report", "CancelBtn");
        connect(cancel_btn, &QPushButton::clicked, this, &MirkwellApp::handle_cancel);
        layout->addWidget(cancel_btn);
    }
    close_btn = hand_button("Close", "CloseBtn");
    // `close` leads to `closeEvent`, so this button also stops a running report.
    connect(close_btn, &QPushButton::clicked, this, &QWidget::close);
    layout->addWidget(close_btn);
    return row;
}

QWidget* MirkwellApp::_make_divider() {
    auto* divider = new QFrame;
    divider->setObjectName("Divider");
    divider->setFrameShape(QFrame::HLine);
    return divider;
}

void MirkwellApp::_apply_styles() { setStyleSheet(styles::crash_reporter_style()); }

// A new text may wrap onto more lines than the old one, so the window is fitted again after each
// change. Needs the telemetry section to exist.
void MirkwellApp::_show_status(const QString& main, const QString& sub) {
    status_label->setText(main);
    sub_status_label->setText(sub);
    // The section's size is otherwise only re-read once its layout request is handled.
    QWidget* section = status_label->parentWidget();
    // `_fit_height` measures right away; without dropping the cached sizes it would use those of
    // the previous text.
    section->layout()->invalidate();
    section->updateGeometry();
    _fit_height();
}

void MirkwellApp::start_sync() {
    progress_bar->setValue(0);
    auto* run = new CrashReportWorker(target_);
    // `worker_thread` takes ownership in `start` below; this pointer is kept so that `accepted()`
    // can be asked after the run.
    worker = run;
    // Connected before the thread starts, or the first signals of the run could be lost.
    connect(run, &CrashReportWorker::progress_update, this, &MirkwellApp::_on_worker_progress);
    connect(run, &CrashReportWorker::status_update, this, &MirkwellApp::_on_worker_status);
    connect(run, &CrashReportWorker::finished_success, this, &MirkwellApp::on_success);
    connect(run, &CrashReportWorker::finished_error, this, &MirkwellApp::on_error);
    worker_thread.start(run, "CrashReportThread");
}

void MirkwellApp::_on_worker_status(const QString& main, const QString& sub) {
    if (!_report_stopped) _show_status(main, sub);
}

void MirkwellApp::_on_worker_progress(int percent) {
    if (!_report_stopped) progress_bar->setValue(percent);
}

void MirkwellApp::on_success(int /*records*/, int bytes) {
    if (_report_stopped) return;
    progress_bar->setValue(100);
    // Bytes decide, not records: a report made of log files alone has 0 records but is still a
    // sent report.
    if (bytes > 0) _show_status("Crash Report Submitted", "The diagnostic information was sent successfully.");
    else
        _show_status("Nothing to send", "There is no diagnostic data to send.");
    cancel_btn->setEnabled(false);
    // With the window as context, the pending call is dropped if the window is destroyed first.
    QTimer::singleShot(CLOSE_DELAY_MS, this, &QWidget::close);
}

// Unlike after a success, the window does not close by itself, so the message stays readable.
void MirkwellApp::on_error(const QString& message) {
    if (_report_stopped) return;
    _show_status("Report could not be sent", message);
    progress_bar->setValue(0);
    cancel_btn->setEnabled(false);
}

// Returns true if no report went out as far as the window is concerned: either no worker was
// started or the backend had not accepted its archive. False means the report was taken, and its
// queued success signal may still be shown.
bool MirkwellApp::_stop_worker() {
    // Stopped first, so that no run can start after this call.
    auto_start_timer->stop();
    if (!worker) return true;
    // Blocks the GUI thread until the run has ended. Only then is the answer of `accepted()` below
    // final.
    worker_thread.stop();
    if (worker->accepted()) return false;
    // Signals the run queued before it stopped are still delivered; they must
    // not overwrite what follows.
    _report_stopped = true;
    return true;
}

// Also works before the delay has passed: the timer is stopped, there is no worker to wait for,
// and the canceled text appears at once.
void MirkwellApp::handle_cancel() {
    // A report the backend took before the stop reached it shows its own outcome.
    if (!_stop_worker()) return;
    _show_status("Report canceled", "No diagnostic data was sent.");
    progress_bar->setValue(0);
    cancel_btn->setEnabled(false);
}

// The result does not matter here, but the wait does: the worker's run is over before the window
// goes. After an earlier cancel this only repeats the stop on a worker that has already ended.
void MirkwellApp::closeEvent(QCloseEvent* event) {
    _stop_worker();
    event->accept();
}

}  // namespace quorvane
