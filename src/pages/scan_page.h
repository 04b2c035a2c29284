#pragma once
// The Scan page: runs one driver scan at a time on a worker thread, eases the
// progress ring towards the worker's reports, writes the scan's driver rows
// and shows the results list of the scan it holds, or the failure view.

#include <QCheckBox>
#include <QPointer>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/app_state.h"
#include "core/worker.h"
#include "ui/circular_progress_ring.h"
#include "ui/page.h"

#include <QLabel>
class QLayout;
class QTimer;
class QVBoxLayout;

namespace quorvane {

class APIClient;
class BottomRibbon;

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
    };
    static Timing& default_timing();

    enum class View { None, Scanning, Complete, Halted, Errored, Results, Failure };

    ScanPage(Database* database, BottomRibbon* bottom_ribbon = nullptr, APIClient* api_client = nullptr,
             bool auto_start = false, QWidget* parent = nullptr);
    // Stops and waits for a scan that still runs: the worker uses the store and the client.
    ~ScanPage() override;

    bool offers_scan() const override { return true; }
    void start_scan() override { _show_scan_ui(api_client); }

    // The next shown value of the ring: never falls, climbs by at most `step`.
    static double eased(double display, double target, double step);

    void setup_initial_state(bool auto_start);
    void _show_scan_ui(APIClient* client);
    void _transition_to_results(bool reload = false);
    void _build_results_ui(bool reload = false);
    void _show_scan_failed_ui();
    void _go_to_overview();
    static void _clear_layout(QLayout* layout) { clear_layout(layout); }
    void set_bottom_status(const StatusMessage& message);

    // Writes the scan's driver rows in one batch; a store failure reaches the caller.
    void build_combined_drivers(const nlohmann::json& updates, const nlohmann::json& driver_list,
                                std::int64_t scan_id);

    // Selection of the results list's outdated rows.
    void _toggle_select_all(int state);
    void _update_select_all_state();

    // Update requests of the results list and its rows. Until the update run
    // exists they go to a replaceable hook (null row: every update of the scan).
    using UpdateHook = std::function<void(ScanPage& page, const nlohmann::json* driver_row)>;
    static void set_update_hook(UpdateHook hook);
    void start_update_single(const nlohmann::json& driver_row);
    void start_update_all();

    Database* database;
    BottomRibbon* bottom_ribbon;
    APIClient* api_client;
    std::optional<std::int64_t> current_scan_id;
    std::vector<QPointer<QCheckBox>> outdated_checkboxes;
    QPointer<QCheckBox> select_all_cb;
    Timing timing = default_timing();

    View view() const { return view_; }
    CircularProgressRing* progress_ring() const { return progress_ring_; }
    QLabel* scan_heading() const { return scan_heading_; }
    QLabel* scan_path() const { return scan_path_; }
    double display_value() const { return display_val_; }
    bool scan_running() const { return scan_thread_.is_running(); }
    // Drives one easing step at once, as the timer does.
    void tick_progress() { _tick_progress(); }

    // The worker's reports, as they arrive on the GUI thread.
    void _update_scan_status(const QString& heading, const QString& path, int progress);
    void _store_scan_result(const QVariantMap& result);
    void _on_scan_error();
    void _on_scan_finished();

signals:
    // The page entered another state (its view, or the scanning view's heading).
    void view_changed(quorvane::ScanPage::View view);

private:
    void _tick_progress();
    void go_back();
    void stop_progress_timer();
    // Sets the shown scan, here and process-wide.
    void show_scan_id(std::int64_t scan_id);
    void fail_results(const std::string& what, const std::exception& error);
    void set_view(View view);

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
};

}  // namespace quorvane
