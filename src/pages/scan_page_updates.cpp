// The Scan page's driver updates: the request from the scan's stored updates,
// the update worker on its own thread, its step views above the activity log,
// the result view, the restart and the way back to the results list.
#include <QTimer>
#include <QVBoxLayout>
#include <spdlog/spdlog.h>

#include "core/crash_hook.h"
#include "core/database/database.h"
#include "core/database/store_event_logger.h"
#include "core/global_signals.h"
#include "core/qt_text.h"
#include "engine/update_selection.h"
#include "engine/update_worker.h"
#include "pages/driver_item.h"
#include "pages/scan_page.h"
#include "pages/update_views.h"

namespace quorvane {

namespace {

using nlohmann::json;

// The update records stored with a scan; a refused entry stops the run before it starts.
std::vector<UpdateRecord> stored_updates(Database* database, std::optional<std::int64_t> scan_id) {
    const std::optional<json> response = database ? database->get_scan_response(scan_id) : std::nullopt;
    if (!response) return {};
    if (response->is_array()) return parse_update_records(*response);
    // A response kept whole holds its list under "updates".
    if (response->is_object() && response->contains("updates") && (*response)["updates"].is_array())
        return parse_update_records((*response)["updates"]);
    return {};
}

QVariantMap error_box(const QString& title, const QString& message) {
    return {{QStringLiteral("title"), title}, {QStringLiteral("message"), message}};
}

}  // namespace

DriverUpdateWorker* ScanPage::worker() const { return qobject_cast<DriverUpdateWorker*>(update_thread_.worker()); }

void ScanPage::set_busy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    emit global_signals().show_app_busy(busy);
}

void ScanPage::ask_then_update(std::optional<json> driver_row) {
    // The notice runs its own event loop, in which the results list or this page may go.
    const QPointer<ScanPage> self(this);
    const auto install_notice = DriverItem::detail_opener().install_notice;
    const bool accepted = install_notice && install_notice(window());
    if (!accepted || !self) return;
    if (driver_row) start_update_single(*driver_row);
    else
        start_update_all();
}

void ScanPage::start_update_single(const json& driver_row) {
    if (run_update_hook(&driver_row)) return;
    set_busy(true);
    single_update_name_ = member_text(driver_row, "device_name");
    try {
        const std::vector<UpdateRecord> updates = stored_updates(database, current_scan_id);
        const std::optional<UpdateRecord> entry =
            find_update_entry(updates, member_text(driver_row, "device_id"), single_update_name_);
        if (!entry) {
            set_busy(false);
            record_store_event(
                database, "Error: Could not find full data for " + single_update_name_ + " in scan_result['updates']",
                "WARNING", "Brellon Single");
            return;
        }
        // The package to back up is the one installed on this device now.
        const std::optional<json> payload = database->get_scan_payload(current_scan_id);
        start_update_driver({payload ? with_installed_package(*entry, *payload) : *entry});
    } catch (const std::exception& e) {
        fail_update_start(e.what());
    }
}

void ScanPage::start_update_all() {
    if (run_update_hook(nullptr)) return;
    single_update_name_.clear();
    set_busy(true);
    try {
        const std::vector<UpdateRecord> updates = stored_updates(database, current_scan_id);
        if (updates.empty()) {
            set_busy(false);
            record_store_event(database, "Error: Empty or null scan response data found in database context.",
                               "WARNING", "Brellon All");
            return;
        }
        start_update_driver(merge_updates_by_package(updates));
    } catch (const std::exception& e) {
        fail_update_start(e.what());
    }
}

void ScanPage::fail_update_start(const std::string& reason) {
    const std::string scrubbed = _sanitize(reason);
    spdlog::error("The driver update could not start: {}", scrubbed);
    set_busy(false);
    emit global_signals().show_error(
        error_box(QStringLiteral("Driver Update Error"),
                  QStringLiteral("The driver update could not start: ") + to_qstring(scrubbed)));
}

void ScanPage::start_update_driver(const std::vector<UpdateRecord>& updates) {
    if (update_thread_.is_running()) {
        set_busy(false);
        return;
    }
    DriverUpdateWorker* run = nullptr;
    try {
        const std::int64_t scan_id = current_scan_id.value_or(AppState::CURRENT_SCAN_ID.load());
        // Counted before the run: the installs mark rows up to date as they go.
        run_total_updates_ =
            outstanding_packages(stored_updates(database, current_scan_id),
                                 database ? database->get_drivers_for_view(scan_id) : std::vector<json>{}, updates);
        run = make_update_worker ? make_update_worker(database, updates, api_client, scan_id)
                                 : new DriverUpdateWorker(database, updates, api_client, scan_id);
        if (!run) throw std::runtime_error("no update worker");
    } catch (const std::exception& e) {
        // Nothing has changed yet: the results list stays.
        fail_update_start(e.what());
        return;
    }

    _clear_layout(main_layout_);
    step_container_ = new QWidget;
    auto* steps = new QVBoxLayout(step_container_);
    steps->setContentsMargins(0, 0, 0, 0);
    steps->setSpacing(16);
    persistent_console_ = new ConsoleLogWidget;
    main_layout_->addWidget(step_container_, 1);
    main_layout_->addWidget(persistent_console_);
    run_finished_ = false;

    show_step_view(new BackupDriversView(updates));
    // Progress reaches the page in the order the run sent it, switches included,
    // so each report goes to the view of its own step: a view connected only at
    // its switch would miss what the run sent between the switch and that moment.
    connect(run, &DriverUpdateWorker::current_driver_signal, this, [this](const QString& text) {
        if (current_step_view_) current_step_view_->set_current_driver(text);
    });
    connect(run, &DriverUpdateWorker::current_progress_signal, this, [this](int percent) {
        if (current_step_view_) current_step_view_->update_current_progress(percent);
    });
    connect(run, &DriverUpdateWorker::total_progress_signal, this, [this](int done, int total) {
        if (current_step_view_) current_step_view_->update_total_progress(done, total);
    });
    connect(run, &DriverUpdateWorker::log_signal, persistent_console_.data(), &ConsoleLogWidget::log);
    connect(run, &DriverUpdateWorker::switch_to_download_signal, this, &ScanPage::switch_to_download_ui);
    connect(run, &DriverUpdateWorker::switch_to_install_signal, this, &ScanPage::switch_to_install_ui);
    connect(run, &DriverUpdateWorker::finished_signal, this, &ScanPage::show_success_page);
    // A run that ends without its summary still ends the busy state.
    connect(run, &Worker::run_ended, this, [this, run] {
        if (worker() != run || run_finished_) return;
        show_success_page(UpdateSummary::stopped(0, "the update run ended early"));
    });
    set_view(View::Updating);
    update_thread_.start(run, QStringLiteral("DriverUpdateThread"));
}

void ScanPage::show_step_view(UpdateStepView* view) {
    if (step_container_) {
        _clear_layout(step_container_->layout());
        step_container_->layout()->addWidget(view);
    }
    view->reset_progress();
    current_step_view_ = view;
}

void ScanPage::switch_to_download_ui(const std::vector<UpdateRecord>& updates) {
    if (view_ == View::Updating) show_step_view(new DownloadDriversView(updates));
}

void ScanPage::switch_to_install_ui(const std::vector<UpdateRecord>& updates) {
    if (view_ == View::Updating) show_step_view(new InstallDriversView(updates));
}

void ScanPage::show_success_page(const UpdateSummary& summary) {
    if (run_finished_) return;
    run_finished_ = true;
    DriverUpdateWorker* run = worker();
    QTimer::singleShot(timing.success_delay_ms, this, [this, run, summary] {
        if (worker() == run && view_ == View::Updating) _render_success_page(summary);
    });
}

void ScanPage::_render_success_page(const UpdateSummary& summary) {
    _clear_layout(main_layout_);
    set_busy(false);
    DriverUpdateWorker* run = worker();
    const bool reboot = run && run->controller && run->controller->restart_manager &&
                        run->controller->restart_manager->reboot_required;
    auto* view = new InstallSuccessView(summary, run_total_updates_, reboot);
    connect(view, &InstallSuccessView::finish_clicked, this, &ScanPage::return_to_main_scan);
    if (reboot) connect(view, &InstallSuccessView::restart_clicked, this, &ScanPage::execute_system_reboot);
    main_layout_->addWidget(view);
    set_view(View::UpdateResult);
}

void ScanPage::execute_system_reboot() {
    DriverUpdateWorker* run = worker();
    if (!run || !run->controller || !run->controller->restart_manager) return;
    emit global_signals().show_notification(QStringLiteral("System Reboot"),
                                            QStringLiteral("The system will now reboot in 60 seconds"));
    set_busy(true);
    if (run->controller->restart_manager->reboot_if_needed()) return;
    // Nothing will restart: the user gets the window back and is told.
    set_busy(false);
    emit global_signals().show_error(error_box(
        QStringLiteral("System Reboot"),
        QStringLiteral("The restart could not be scheduled. Please restart your computer yourself to finish the "
                       "installation.")));
}

void ScanPage::return_to_main_scan() {
    // The run has sent its summary, its last act: this wait is short.
    update_thread_.stop();
    _clear_layout(main_layout_);
    _build_results_ui(false);
}

}  // namespace quorvane
