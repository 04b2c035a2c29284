#pragma once
// The Scan page: runs one driver scan at a time on a worker thread, eases the
// progress ring towards the worker's reports, writes the scan's driver rows
// and shows the results list of the scan it holds, or the failure view. Its
// views report what the user asks for by their signals; the page asks the
// installation notice and runs the update.

#include <QLabel>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/app_state.h"
#include "core/worker.h"
#include "engine/update_record.h"
#include "pages/update_views.h"
#include "ui/circular_progress_ring.h"
#include "ui/page.h"

class QLayout;
class QTimer;
class QVBoxLayout;

namespace quorvane {

class APIClient;
class BottomRibbon;
class DriverUpdateWorker;

class Database;

class ScanPage : public Page {
    Q_OBJECT
public:
    // The pace of the page's animation and its pauses; tests shorten them.
    struct Timing {
        int tick_ms = 30;
        double step = 0.3;
        int complete_delay_ms = 1500;
        int fallback_delay_ms = 1000;
        // From the end of an update run to its result view.
        int success_delay_ms = 2000;
    };
    static Timing& default_timing();

    enum class View { None, Scanning, Complete, Halted, Errored, Results, Failure, Updating, UpdateResult };

    ScanPage(Database* database, BottomRibbon* bottom_ribbon = nullptr, APIClient* api_client = nullptr,
             bool auto_start = false, QWidget* parent = nullptr);
    // Stops and waits for a scan that still runs: the worker uses the store and the client.
    ~ScanPage() override;

    bool offers_scan() const override { return true; }
    void start_scan() override { _show_scan_ui(api_client); }

    // The next shown value of the ring: never falls, climbs by at most `step`.
    static double eased(double display, double target, double step);

    // Update requests of the results list and its rows go to the update run
    // unless a test puts a hook in its place (null row: every update of the scan).
    using UpdateHook = std::function<void(ScanPage& page, const nlohmann::json* driver_row)>;
    static void set_update_hook(UpdateHook hook);

    // The update run: the records are backed up, downloaded and installed by
    // one worker; its steps, log and result are shown here.
    void start_update_driver(const std::vector<UpdateRecord>& updates);
    void _render_success_page(const UpdateSummary& summary);

    // Makes the run's worker; tests put a quicker or a stand-in one in its place.
    using UpdateWorkerFactory =
        std::function<DriverUpdateWorker*(Database*, std::vector<UpdateRecord>, APIClient*, std::int64_t scan_id)>;
    UpdateWorkerFactory make_update_worker;
    DriverUpdateWorker* worker() const;
    bool update_running() const { return update_thread_.is_running(); }
    UpdateStepView* current_step_view() const { return current_step_view_; }
    ConsoleLogWidget* persistent_console() const { return persistent_console_; }

    std::optional<std::int64_t> current_scan_id;
    Timing timing = default_timing();

    View view() const { return view_; }
    CircularProgressRing* progress_ring() const { return progress_ring_; }
    QLabel* scan_heading() const { return scan_heading_; }
    QLabel* scan_path() const { return scan_path_; }
    double display_value() const { return display_val_; }
    bool scan_running() const { return scan_thread_.is_running(); }
    // Drives one easing step at once, as the timer does.
    void tick_progress() { _tick_progress(); }
    // The scan worker's report, as it arrives on the GUI thread.
    void _update_scan_status(const QString& heading, const QString& path, int progress);
    // The view of a scan that could not be completed, with Try Again and the way to the overview.
    void _show_scan_failed_ui();

signals:
    // The page entered another state (its view, or the scanning view's heading).
    void view_changed(quorvane::ScanPage::View view);

private:
    void setup_initial_state(bool auto_start);
    void _show_scan_ui(APIClient* client);
    void _transition_to_results(bool reload = false);
    void _build_results_ui(bool reload = false);
    void _go_to_overview();
    static void _clear_layout(QLayout* layout) { clear_layout(layout); }
    // Writes the scan's driver rows in one batch; a store failure reaches the caller.
    void build_combined_drivers(const std::vector<UpdateRecord>& updates, const nlohmann::json& driver_list,
                                std::int64_t scan_id);
    void _store_scan_result(const ScanResult& result);
    void _on_scan_error();
    void _on_scan_finished();

    // Asks the installation notice, then updates the row's driver (no row: every update).
    void ask_then_update(std::optional<nlohmann::json> driver_row);
    void start_update_single(const nlohmann::json& driver_row);
    void start_update_all();
    void switch_to_download_ui(const std::vector<UpdateRecord>& updates);
    void switch_to_install_ui(const std::vector<UpdateRecord>& updates);
    void show_success_page(const UpdateSummary& summary);
    void execute_system_reboot();
    void return_to_main_scan();

    void _tick_progress();
    void go_back();
    void stop_progress_timer();
    // Sets the shown scan, here and process-wide.
    void show_scan_id(std::int64_t scan_id);
    void fail_results(const std::string& what, const std::exception& error);
    void set_view(View view);
    // Busy overlay through the broadcast; an off follows every on, once.
    void set_busy(bool busy);
    // Hands the request to a test's hook when one is set.
    bool run_update_hook(const nlohmann::json* driver_row);
    void fail_update_start(const std::string& reason);
    // Puts `view`, zeroed, in the step container; the run's progress goes to it from now on.
    void show_step_view(UpdateStepView* view);

    QVBoxLayout* main_layout_ = nullptr;
    QPointer<QWidget> scan_container_;
    QPointer<CircularProgressRing> progress_ring_;
    QPointer<QLabel> scan_heading_;
    QPointer<QLabel> scan_path_;
    QPointer<QTimer> progress_timer_;
    WorkerThread scan_thread_;
    double display_val_ = 0.0;
    double target_val_ = 0.0;
    bool scan_done_ = false;
    bool showing_complete_ = false;
    bool scan_halted_ = false;
    // The rows of this scan could not be written: its results must not be shown.
    std::optional<std::int64_t> broken_scan_id_;
    View view_ = View::None;

    WorkerThread update_thread_;
    QPointer<QWidget> step_container_;
    QPointer<UpdateStepView> current_step_view_;
    QPointer<ConsoleLogWidget> persistent_console_;
    bool busy_ = false;
    bool run_finished_ = false;
    int run_total_updates_ = 0;
    std::string single_update_name_;
};

}  // namespace quorvane
