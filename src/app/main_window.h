#pragma once
// The main program's one window: frameless, 1100 x 640, chrome around a stack
// of six page slots. It builds its frame at once and its heavy parts 50 ms
// later, but never before a shown window's first frame is painted.

#include <QMainWindow>
#include <QPointer>
#include <QPropertyAnimation>
#include <QVariantMap>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/api_paths.h"
#include "core/api_client.h"
#include "core/database/database.h"
#include "core/worker.h"
#include "ui/page.h"

class QStackedWidget;
class QTimer;
class QVBoxLayout;

namespace quorvane {

class AppRibbon;
class BottomRibbon;
class BusyOverlay;
class LeftSidebar;
class OverviewPage;
class SysInfoExtractor;
class SysInfoWorker;
class TelemetryConsentDialog;
class TitleBar;
class UpdateDialog;

// Where the window's store and backend client come from; the defaults are the
// program's own (tests point them elsewhere).
struct ShellSetup {
    StoreSettings store;
    std::string api_base = ApiPaths::API_BASE_URL;
    std::string ca_bundle = APIClient::default_ca_bundle();
};

class Vantrelle : public QMainWindow, public Navigator {
    Q_OBJECT
public:
    static constexpr int BASE_WIDTH = 1100;
    static constexpr int BASE_HEIGHT = 640;
    static constexpr int PAGE_TRANSITION_MS = 350;
    // Exit code of the start-up failures (backend unreachable, enrolment failed).
    static constexpr int EXIT_STARTUP_FAILED = 1;

    explicit Vantrelle(bool is_auto_scan = false, std::optional<int> pending_action = std::nullopt,
                       ShellSetup setup = {});
    ~Vantrelle() override;

    void center_window();
    // Starts decoding the pictures of the window shell on worker threads, so
    // that building the window does not wait for them.
    static void prefetch_shell_pictures();
    bool auto_scan_setting() const;
    // Keeps the entry's message reader as long as the window lives.
    void keep_tray_message_filter(std::unique_ptr<QObject> filter) { tray_message_filter_ = std::move(filter); }

    // Navigator
    void switch_page(int index) override;
    void open_check_updates() override;
    void toggle_right_sidebar() override;
    bool right_sidebar_open() const override { return right_sidebar_open_; }
    void show_scan_view() override;
    QStackedWidget* page_stack() const override { return stack; }

    // Members other code reads.
    Database* database = nullptr;
    APIClient* api_client = nullptr;
    QStackedWidget* stack = nullptr;
    std::optional<int> pending_action;
    AppRibbon* ribbon = nullptr;
    LeftSidebar* sidebar = nullptr;
    QWidget* right_sidebar = nullptr;
    BusyOverlay* busy_overlay = nullptr;
    OverviewPage* overview_page = nullptr;

    bool is_loaded() const { return loaded_; }
    bool transition_running() const { return !anims_.empty(); }
    bool auto_scan_in_progress() const { return auto_scan_in_progress_; }
    // From run_startup_checks until the chain has failed or run the pending
    // action, also while no worker runs between its two steps.
    bool startup_chain_running() const {
        return startup_chain_active_ || startup_thread_.is_running() || registration_thread_.is_running();
    }
    TelemetryConsentDialog* telemetry_dialog() const { return telemetry_dialog_; }
    // The update dialog in use, if any; a further request raises it.
    UpdateDialog* update_dialog() const;
    SysInfoExtractor* sys_info() const { return sys_info_; }

public slots:
    void run_startup_checks();
    void handle_tray_action(int action);
    void open_sidebar_page(int page);
    void open_backup_page();
    void open_settings_page();
    void open_scan_summary_page();
    void run_automatic_scan();
    void set_app_busy(bool busy);
    void show_error_box(const QVariantMap& error_data);
    void on_sys_info_loaded(quorvane::SysInfoExtractor* extractor);
    void on_startup_check_finished(bool reachable);
    void start_registration_check();
    void on_registration_finished(bool success, const QVariant& machine_id);

signals:
    // Emitted once the heavy components exist.
    void heavy_components_loaded();
    // A start-up check failed and the program is quitting with this code.
    void startup_failed(int exit_code);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void init_ui_shell();
    void load_heavy_components();
    void load_heavy_components_guarded();
    void on_store_opened();
    void run_load_step(const std::function<void()>& step);
    void build_next_slot();
    void build_consent_dialog();
    void finish_heavy_load();
    void add_page(Page* page);
    void animate_stack_transition(int current_index, int next_index, int duration = PAGE_TRANSITION_MS);
    void finish_running_transition();
    void on_auto_scan_finished();
    void sidebar_anim_finished(bool is_open);
    void run_pending_tray_action();
    void on_telemetry_dialog_closed(int result);
    void on_update_dialog_closed(int result);
    void log_event(const QString& message, const char* level, const QString& context = {});
    void fail_startup(const QString& event, const QString& context, const QString& title, const QString& text);
    // Once a session: the store runs in memory, so nothing of it is kept.
    void tell_store_in_memory();
    void stop_threads();

    ShellSetup setup_;
    std::unique_ptr<Database> database_owner_;
    std::unique_ptr<APIClient> api_client_owner_;
    std::unique_ptr<QObject> tray_message_filter_;
    bool is_auto_scan_launch_ = false;
    bool right_sidebar_open_ = false;
    bool loaded_ = false;
    bool startup_checks_requested_ = false;
    bool told_store_in_memory_ = false;
    bool startup_chain_active_ = false;
    bool auto_scan_in_progress_ = false;

    TitleBar* title_bar_ = nullptr;
    QWidget* right_container_ = nullptr;
    QWidget* content_area_ = nullptr;
    QWidget* bottom_container_ = nullptr;
    QVBoxLayout* bottom_layout_ = nullptr;
    BottomRibbon* bottom_ribbon_ = nullptr;
    TelemetryConsentDialog* telemetry_dialog_ = nullptr;
    QPointer<UpdateDialog> update_dialog_;
    SysInfoExtractor* sys_info_ = nullptr;
    SysInfoWorker* sys_worker_ = nullptr;
    // Opens the store off the GUI thread; what it made or raised waits here
    // for the rest of the load.
    QThread* store_opener_ = nullptr;
    std::unique_ptr<Database> opened_store_;
    std::unique_ptr<APIClient> opened_client_;
    std::exception_ptr store_open_error_;
    WorkerThread startup_thread_;
    WorkerThread registration_thread_;

    QPointer<QPropertyAnimation> anim_;
    std::vector<QPointer<QPropertyAnimation>> anims_;
    struct Transition {
        int next_index = -1;
        QPointer<QWidget> outgoing;
        QPointer<QWidget> incoming;
    } transition_;
    // The heavy load waits for the first frame when the window is shown by then.
    bool heavy_load_due_ = false;
    bool heavy_load_started_ = false;
    bool first_frame_painted_ = false;
    // The pages are built in slot order, a step a turn; a close or an error stops the load.
    enum class SlotStep { Build, Built, Adopt, Prepare, Join, Joined };
    size_t next_slot_ = 0;
    SlotStep slot_step_ = SlotStep::Build;
    QPointer<Page> joining_page_;
    // Each step of the load is a zero-time timer rather than a posted call: a
    // chain of posted calls keeps the event loop from its timers (animations)
    // until the chain ends.
    QTimer* load_turn_ = nullptr;
    bool consent_built_ = false;
    bool load_stopped_ = false;
    std::optional<int> held_tray_action_;
};

}  // namespace quorvane
