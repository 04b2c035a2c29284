#pragma once
// The main program's one window: frameless, 1100 x 640, chrome around a stack
// of six page slots. It builds its frame at once and its heavy parts 50 ms later.

#include <QMainWindow>
#include <QPointer>
#include <QPropertyAnimation>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <vector>

#include "base/api_paths.h"
#include "core/api_client.h"
#include "core/database/database.h"

class QStackedWidget;
class QThread;
class QVBoxLayout;

namespace quorvane {

class AppRibbon;
class BottomRibbon;
class BusyOverlay;
class LeftSidebar;
class RegistrationWorker;
class StartupCheckWorker;
class SysInfoExtractor;
class SysInfoWorker;
class TelemetryConsentDialog;
class TitleBar;

// Where the window's store and backend client come from; the defaults are the
// program's own (tests point them elsewhere).
struct ShellSetup {
    StoreSettings store;
    std::string api_base = ApiPaths::API_BASE_URL;
    std::string ca_bundle = APIClient::default_ca_bundle();
};

class Vantrelle : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int BASE_WIDTH = 1100;
    static constexpr int BASE_HEIGHT = 640;
    static constexpr int PAGE_TRANSITION_MS = 350;

    explicit Vantrelle(bool is_auto_scan = false, std::optional<int> pending_action = std::nullopt,
                       ShellSetup setup = {});
    ~Vantrelle() override;

    void center_window();
    // Starts decoding the pictures of the window shell on worker threads, so
    // that building the window does not wait for them.
    static void prefetch_shell_pictures();
    bool auto_scan_setting() const;

    // Members other code reads.
    Database* database = nullptr;
    APIClient* api_client = nullptr;
    QStackedWidget* stack = nullptr;
    bool right_sidebar_open = false;
    std::optional<int> pending_action;
    bool is_auto_scan_launch = false;
    // Where the entry keeps its message reader, so that it lives as long as the window.
    std::unique_ptr<QObject> _tray_message_filter;

    TitleBar* title_bar = nullptr;
    AppRibbon* ribbon = nullptr;
    LeftSidebar* sidebar = nullptr;
    QWidget* right_container = nullptr;
    QWidget* content_area = nullptr;
    QWidget* bottom_container = nullptr;
    QVBoxLayout* bottom_layout = nullptr;
    QWidget* right_sidebar = nullptr;
    BusyOverlay* busy_overlay = nullptr;
    BottomRibbon* bottom_ribbon = nullptr;
    QWidget* overview_page = nullptr;
    TelemetryConsentDialog* _telemetry_dialog = nullptr;
    SysInfoExtractor* sys_info = nullptr;
    SysInfoWorker* sys_worker = nullptr;
    QPointer<QThread> startup_thread;
    QPointer<StartupCheckWorker> startup_worker;
    QPointer<QThread> registration_thread;
    QPointer<RegistrationWorker> registration_worker;

    // Exit code of the start-up failures (backend unreachable, enrolment failed).
    static constexpr int EXIT_STARTUP_FAILED = 1;

    bool is_loaded() const { return loaded_; }
    bool transition_running() const { return !_anims.empty(); }
    bool auto_scan_in_progress() const { return _auto_scan_in_progress; }

public slots:
    void run_startup_checks();
    void handle_tray_action(int action);
    void switch_page(int index);
    void open_sidebar_page(int page);
    void open_backup_page();
    void open_settings_page();
    void open_scan_summary_page();
    void run_automatic_scan();
    void open_check_updates();
    void toggle_right_sidebar();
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

private slots:
    void open_scan_from_overview();
    void on_auto_scan_finished() { _on_auto_scan_finished(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _init_ui_shell();
    void load_heavy_components();
    void _animate_stack_transition(int current_index, int next_index, int duration = PAGE_TRANSITION_MS);
    void _finish_running_transition();
    void _on_auto_scan_finished();
    void _sidebar_anim_finished(bool is_open);
    void _run_pending_tray_action();
    void _on_telemetry_dialog_closed(int result);
    void _log_event(const QString& message, const char* level, const QString& context = {});
    void _fail_startup(const QString& event, const QString& context, const QString& title, const QString& text);
    void _stop_threads();

    ShellSetup setup_;
    std::unique_ptr<Database> database_owner_;
    std::unique_ptr<APIClient> api_client_owner_;
    bool loaded_ = false;
    bool startup_checks_requested_ = false;
    bool _auto_scan_in_progress = false;
    QPointer<QPropertyAnimation> anim;
    std::vector<QPointer<QPropertyAnimation>> _anims;
    struct Transition {
        int next_index = -1;
        QPointer<QWidget> outgoing;
        QPointer<QWidget> incoming;
    } transition_;
};

}  // namespace quorvane
