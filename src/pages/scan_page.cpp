#include "pages/scan_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <spdlog/spdlog.h>

#include <cmath>

#include "core/database/database.h"
#include "core/database/store_event_logger.h"
#include "core/global_signals.h"
#include "core/qt_text.h"
#include "engine/driver_scan_worker.h"
#include "engine/scan_errors.h"
#include "pages/driver_rows.h"
#include "pages/outdated_drivers_view.h"
#include "ui/bottom_ribbon.h"
#include "ui/circular_progress_ring.h"
#include "ui/styles/styles.h"
#include "ui/widget_kit.h"

namespace quorvane {

namespace {

QWidget* view_container(QVBoxLayout*& layout) {
    auto* container = new QWidget;
    container->setStyleSheet(styles::scan_view_container_style());
    layout = new QVBoxLayout(container);
    layout->setContentsMargins(30, 0, 30, 0);
    layout->setSpacing(0);
    return container;
}

ScanPage::UpdateHook& update_hook() {
    static ScanPage::UpdateHook hook;
    return hook;
}

}  // namespace

ScanPage::Timing& ScanPage::default_timing() {
    static Timing timing;
    return timing;
}

ScanPage::ScanPage(Database* database_, BottomRibbon* bottom_ribbon_, APIClient* api_client_, bool auto_start,
                   QWidget* parent)
    : Page(database_, bottom_ribbon_, api_client_, parent) {
    setObjectName(QStringLiteral("ScanRoot"));
    // The page's sheet gives it its ground, which a plain widget paints only when asked.
    setAttribute(Qt::WA_StyledBackground, true);
    main_layout_ = new QVBoxLayout(this);
    main_layout_->setContentsMargins(0, 0, 0, 0);
    main_layout_->setSpacing(0);
    // Once the creator is back in the event loop, so that it can wait for the scan's end first.
    QTimer::singleShot(0, this, [this, auto_start] { setup_initial_state(auto_start); });
}

ScanPage::~ScanPage() {
    stop_progress_timer();
    scan_thread_.stop();
    update_thread_.stop();
}

double ScanPage::eased(double display, double target, double step) {
    return display < target ? std::min(display + step, target) : display;
}

void ScanPage::set_update_hook(UpdateHook hook) { update_hook() = std::move(hook); }

bool ScanPage::run_update_hook(const nlohmann::json* driver_row) {
    if (!update_hook()) return false;
    update_hook()(*this, driver_row);
    return true;
}

void ScanPage::set_view(View view) {
    view_ = view;
    emit view_changed(view);
}

void ScanPage::show_scan_id(std::int64_t scan_id) {
    current_scan_id = scan_id;
    AppState::CURRENT_SCAN_ID = static_cast<int>(scan_id);
}

void ScanPage::setup_initial_state(bool auto_start) {
    if (!database) {
        // Without a store a scan could be neither kept nor shown.
        _show_scan_failed_ui();
        return;
    }
    if (!auto_start) {
        try {
            if (const auto latest = database->get_latest_scan_id()) {
                if (const auto scan = database->get_scan_data(*latest)) {
                    show_scan_id(scan->scan_id);
                    _transition_to_results(true);
                    return;
                }
            }
        } catch (const std::exception& e) {
            // An unreadable stored scan is replaced by a fresh one.
            spdlog::warn("The newest stored scan could not be read: {}", e.what());
        }
    }
    _show_scan_ui(api_client);
}

void ScanPage::stop_progress_timer() {
    if (!progress_timer_) return;
    progress_timer_->stop();
    progress_timer_->deleteLater();
    progress_timer_ = nullptr;
}

void ScanPage::_show_scan_ui(APIClient* client) {
    // An earlier scan still running is stopped at its next step and waited for.
    scan_thread_.stop();
    stop_progress_timer();
    _clear_layout(main_layout_);
    display_val_ = target_val_ = 0.0;
    scan_done_ = showing_complete_ = scan_halted_ = false;
    broken_scan_id_.reset();

    QVBoxLayout* column = nullptr;
    scan_container_ = view_container(column);
    column->addStretch(3);
    auto* ring_row = new QHBoxLayout;
    progress_ring_ = new CircularProgressRing;
    ring_row->addStretch(1);
    ring_row->addWidget(progress_ring_);
    ring_row->addStretch(1);
    column->addLayout(ring_row);
    column->addSpacing(25);
    scan_heading_ =
        kit::centred_label(QStringLiteral("Initializing Driver Scan..."), styles::driver_scan_heading_style());
    column->addWidget(scan_heading_);
    column->addSpacing(8);
    scan_path_ =
        kit::centred_label(QStringLiteral("Checking system for outdated drivers..."), styles::driver_scan_path_style());
    scan_path_->setWordWrap(true);
    column->addWidget(scan_path_);
    column->addStretch(4);
    main_layout_->addWidget(scan_container_);
    set_view(View::Scanning);

    set_bottom_status(AppBottomMsgs::SCAN_DRV_START);

    progress_timer_ = new QTimer(this);
    connect(progress_timer_, &QTimer::timeout, this, &ScanPage::_tick_progress);
    progress_timer_->start(timing.tick_ms);

    auto* worker = new DriverScanWorker(database, client);
    // Reports of a scan that was replaced meanwhile are not this scan's.
    auto current = [this, worker] { return scan_thread_.worker() == worker; };
    connect(worker, &DriverScanWorker::status_changed, this,
            [this, current](const QString& heading, const QString& path, int progress) {
                if (current()) _update_scan_status(heading, path, progress);
            });
    connect(worker, &DriverScanWorker::scan_result, this, [this, current](const ScanResult& result) {
        if (current()) _store_scan_result(result);
    });
    connect(worker, &DriverScanWorker::error, this, [this, current] {
        if (current()) _on_scan_error();
    });
    connect(worker, &DriverScanWorker::finished, this, [this, current] {
        if (current()) _on_scan_finished();
    });
    scan_thread_.start(worker, QStringLiteral("ScanThread"));
}

void ScanPage::_update_scan_status(const QString& heading, const QString& path, int progress) {
    if (!scan_heading_ || !scan_path_) return;
    if (heading == QLatin1String("Halted")) {
        scan_halted_ = true;
        scan_heading_->setText(QStringLiteral("Scan Halted"));
        scan_path_->setText(path);
        target_val_ = 0;
        set_view(View::Halted);
        return;
    }
    if (heading != QLatin1String("Scan Complete")) scan_heading_->setText(heading);
    scan_path_->setText(path);
    target_val_ = progress;
}

void ScanPage::_tick_progress() {
    const double next = eased(display_val_, target_val_, timing.step);
    if (next != display_val_) {
        display_val_ = next;
        if (progress_ring_) progress_ring_->setValue(std::floor(display_val_));
    }
    if (!scan_done_ || std::floor(display_val_) < 100 || showing_complete_) return;
    showing_complete_ = true;
    stop_progress_timer();
    if (scan_heading_) {
        scan_heading_->setText(QStringLiteral("Scan Complete  \u2713"));
        scan_heading_->setStyleSheet(styles::scan_complete_style());
    }
    if (scan_path_) scan_path_->setText(QStringLiteral("All drivers analyzed successfully."));
    set_bottom_status(AppBottomMsgs::SCAN_DRV_SUCCESS);
    set_view(View::Complete);
    QTimer::singleShot(timing.complete_delay_ms, this, [this] {
        if (view_ == View::Complete) _transition_to_results(false);
    });
}

void ScanPage::_store_scan_result(const ScanResult& result) {
    std::optional<std::int64_t> scan_id;
    const std::optional<std::int64_t> shown_before = current_scan_id;
    const int shown_before_process_wide = AppState::CURRENT_SCAN_ID;
    try {
        const auto scan = database ? database->get_scan_data() : std::nullopt;
        // The worker has just stored it: not finding it is a failed read, not an empty scan.
        if (!scan) throw std::runtime_error("the scan just stored could not be read back");
        scan_id = scan->scan_id;
        show_scan_id(*scan_id);
        const nlohmann::json driver_list = database->get_scan_stat("drivers", scan_id, nlohmann::json::array());
        build_combined_drivers(result.updates, driver_list, *scan_id);
    } catch (const std::exception& e) {
        spdlog::error("The scan's driver rows could not be stored: {}", e.what());
        record_store_event(database, std::string("Storing the scan's driver rows failed: ") + e.what(), "ERROR",
                           "ScanPage._store_scan_result");
        if (scan_id) broken_scan_id_ = scan_id;
        current_scan_id = shown_before;
        AppState::CURRENT_SCAN_ID = shown_before_process_wide;
        emit global_signals().show_error(QVariantMap{{QStringLiteral("title"), QStringLiteral("Driver Scan Error")},
                                                     {QStringLiteral("message"), to_qstring(GENERIC_SCAN_ERROR_MSG)}});
        _on_scan_error();
    }
}

void ScanPage::build_combined_drivers(const std::vector<UpdateRecord>& updates, const nlohmann::json& driver_list,
                                      std::int64_t scan_id) {
    const CombinedDriverRows combined = combine_driver_rows(updates, driver_list);
    for (const std::string& warning : combined.date_warnings)
        record_store_event(database, warning, "WARNING", "ScanPage.build_combined_drivers");
    if (!combined.rows.empty()) database->bulk_upsert_drivers(combined.rows, scan_id);
}

void ScanPage::_on_scan_error() {
    scan_halted_ = true;
    stop_progress_timer();
    if (scan_heading_) {
        scan_heading_->setText(QStringLiteral("Scan Failed"));
        scan_heading_->setStyleSheet(styles::scan_failed_heading_style());
    }
    if (scan_path_) scan_path_->setText(QStringLiteral("Something went wrong. Returning to your previous results..."));
    set_bottom_status(AppBottomMsgs::SCAN_DRV_FAILED);
    set_view(View::Errored);
}

void ScanPage::_on_scan_finished() {
    // `finished` is the worker's last act, so this wait is short.
    scan_thread_.stop();
    if (scan_halted_) {
        stop_progress_timer();
        target_val_ = 0;
        const View ended_in = view_;
        QTimer::singleShot(timing.fallback_delay_ms, this, [this, ended_in] {
            if (view_ == ended_in) go_back();
        });
        return;
    }
    target_val_ = 100.0;
    scan_done_ = true;
}

void ScanPage::go_back() {
    std::optional<ScanRecord> scan;
    try {
        std::optional<std::int64_t> id = database ? database->get_latest_scan_id() : std::nullopt;
        // A scan whose rows could not be written has no results to return to.
        if (id && broken_scan_id_ && *id == *broken_scan_id_) id = database->get_latest_scan_id_before(*id);
        if (id) scan = database->get_scan_data(*id);
    } catch (const std::exception& e) {
        spdlog::error("The stored scans could not be read: {}", e.what());
    }
    if (!scan) {
        _show_scan_failed_ui();
        return;
    }
    show_scan_id(scan->scan_id);
    // The previous results, under the status of the scan that did not complete.
    set_bottom_status(AppBottomMsgs::SCAN_DRV_FAILED);
    _transition_to_results(true);
}

void ScanPage::_transition_to_results(bool reload) {
    _clear_layout(main_layout_);
    _build_results_ui(reload);
    report_scan_end();
}

void ScanPage::_build_results_ui(bool reload) {
    setStyleSheet(styles::scan_page_style());
    OutdatedDriversView* list = nullptr;
    try {
        list = new OutdatedDriversView(database, current_scan_id);
    } catch (const std::exception& e) {
        fail_results("Reading the scan results failed: ", e);
        return;
    }
    connect(list, &OutdatedDriversView::rescan_requested, this, [this] { _show_scan_ui(api_client); });
    connect(list, &OutdatedDriversView::update_all_clicked, this, [this] { ask_then_update(std::nullopt); });
    // Copied as they arrive: the list and its rows may go before the update starts.
    connect(list, &OutdatedDriversView::update_clicked, this,
            [this](nlohmann::json driver_row) { ask_then_update(std::move(driver_row)); });
    connect(list, &OutdatedDriversView::update_requested, this,
            [this](nlohmann::json driver_row) { start_update_single(driver_row); });
    auto* box = new QVBoxLayout;
    box->setContentsMargins(8, 4, 8, 4);
    box->setSpacing(16);
    box->addWidget(list);
    main_layout_->addLayout(box);
    set_view(View::Results);
    if (!reload) set_bottom_status(AppBottomMsgs::SCAN_DRV_SUCCESS);
}

void ScanPage::fail_results(const std::string& what, const std::exception& error) {
    spdlog::error("{}{}", what, error.what());
    record_store_event(database, what + error.what(), "ERROR", "ScanPage._build_results_ui");
    emit global_signals().show_error(QVariantMap{{QStringLiteral("title"), QStringLiteral("Driver Scan Error")},
                                                 {QStringLiteral("message"), to_qstring(GENERIC_SCAN_ERROR_MSG)}});
    _show_scan_failed_ui();
}

void ScanPage::_show_scan_failed_ui() {
    _clear_layout(main_layout_);
    set_bottom_status(AppBottomMsgs::SCAN_DRV_FAILED);
    QVBoxLayout* column = nullptr;
    QWidget* container = view_container(column);
    column->addStretch(3);
    column->addWidget(kit::centred_label(QStringLiteral("Scan Failed"), styles::scan_failure_title_style()));
    column->addSpacing(8);
    QLabel* message = kit::centred_label(QStringLiteral("We couldn't complete your driver scan. Please try again."),
                                         styles::driver_scan_path_style());
    message->setWordWrap(true);
    column->addWidget(message);
    column->addSpacing(24);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto* retry = new QPushButton(QStringLiteral("Try Again"));
    retry->setObjectName(QStringLiteral("TryAgainButton"));
    retry->setStyleSheet(styles::scan_try_again_btn_style());
    auto* back = new QPushButton(QStringLiteral("Go Back to Overview"));
    back->setObjectName(QStringLiteral("OverviewButton"));
    back->setStyleSheet(styles::scan_overview_btn_style());
    for (QPushButton* button : {retry, back}) button->setCursor(Qt::PointingHandCursor);
    connect(retry, &QPushButton::clicked, this, [this] { _show_scan_ui(api_client); });
    connect(back, &QPushButton::clicked, this, &ScanPage::_go_to_overview);
    buttons->addStretch(1);
    buttons->addWidget(retry);
    buttons->addWidget(back);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(4);
    main_layout_->addWidget(container);
    set_view(View::Failure);
    report_scan_end();
}

void ScanPage::_go_to_overview() {
    if (Navigator* window = navigator()) window->switch_page(AppPages::OVERVIEW);
}

}  // namespace quorvane
