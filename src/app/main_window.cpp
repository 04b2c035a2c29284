#include "app/main_window.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QScreen>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <spdlog/spdlog.h>

#include "app/left_sidebar.h"
#include "app/right_menu_panel.h"
#include "app/shell_pages.h"
#include "app/telemetry_consent_dialog.h"
#include "app/title_bar.h"
#include "base/app_state.h"
#include "base/assets.h"
#include "base/ipc_protocol.h"
#include "core/global_signals.h"
#include "core/qt_text.h"
#include "core/registration_worker.h"
#include "core/startup_check_worker.h"
#include "core/sys_info_worker.h"
#include "core/system_info.h"
#include "ui/app_ribbon.h"
#include "ui/bottom_ribbon.h"
#include "ui/busy_overlay.h"
#include "ui/intro_configs.h"
#include "ui/message_box.h"
#include "ui/picture_cache.h"
#include "ui/pre_screen.h"

namespace quorvane {

namespace {

constexpr int TITLE_BAR_HEIGHT = 42;
constexpr int RIGHT_PANEL_SLIDE_MS = 250;

bool has_signal(QObject* object, const char* signature) {
    return object && object->metaObject()->indexOfSignal(signature) >= 0;
}

// Floor division, so a backward slide drifts by the larger share.
int floor_div(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

}  // namespace

Vantrelle::Vantrelle(bool is_auto_scan, std::optional<int> pending, ShellSetup setup) : setup_(std::move(setup)) {
    setWindowFlags(Qt::FramelessWindowHint);
    setWindowTitle(QString::fromStdString(Config::APP_NAME));
    pending_action = pending;
    is_auto_scan_launch = is_auto_scan;
    register_shell_pages();
    center_window();
    _init_ui_shell();
    QTimer::singleShot(50, this, [this] {
        try {
            load_heavy_components();
        } catch (const std::exception& e) {
            // The window cannot work without its store and pages.
            spdlog::critical("Loading the main window failed: {}", e.what());
            set_app_busy(false);
            AppMessageBox::error("Startup failed", QString::fromUtf8(e.what()), nullptr);
            QApplication::exit(1);
        }
    });
}

// The pages and dialogs hold the store and the client: they go first.
Vantrelle::~Vantrelle() {
    _stop_threads();
    delete takeCentralWidget();
    delete _telemetry_dialog;
}

void Vantrelle::center_window() {
    resize(BASE_WIDTH, BASE_HEIGHT);
    setMinimumSize(BASE_WIDTH, BASE_HEIGHT);
    setMaximumSize(BASE_WIDTH, BASE_HEIGHT);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void Vantrelle::prefetch_shell_pictures() {
    std::vector<ui::PictureRequest> pictures{{to_qstring(assets::APP_ICON_PNG), QSize(24, 24)},
                                             {to_qstring(assets::APP_ICON_PNG), QSize()}};
    for (const auto& item : MENU_ITEMS()) pictures.push_back({to_qstring(item.second), QSize(24, 24)});
    ui::prefetch_pictures(pictures);
}

void Vantrelle::_init_ui_shell() {
    auto* central = new QWidget;
    setCentralWidget(central);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    title_bar = new TitleBar(this);
    column->addWidget(title_bar);

    ribbon = new AppRibbon;
    column->addWidget(ribbon);

    auto* main_row = new QHBoxLayout;
    main_row->setContentsMargins(0, 0, 0, 0);
    main_row->setSpacing(0);
    column->addLayout(main_row);

    sidebar = new LeftSidebar;
    connect(sidebar, &LeftSidebar::currentRowChanged, this, &Vantrelle::switch_page);
    main_row->addWidget(sidebar);

    right_container = new QWidget;
    auto* right_layout = new QVBoxLayout(right_container);
    right_layout->setContentsMargins(0, 0, 0, 0);
    right_layout->setSpacing(0);
    main_row->addWidget(right_container);

    content_area = new QWidget;
    content_area->setObjectName("ContentArea");
    auto* content_layout = new QVBoxLayout(content_area);
    content_layout->setContentsMargins(20, 20, 20, 20);
    content_layout->setSpacing(0);
    stack = new QStackedWidget;
    content_layout->addWidget(stack);
    right_layout->addWidget(content_area);

    bottom_container = new QWidget;
    bottom_container->setObjectName("BottomRibbonContainer");
    bottom_layout = new QVBoxLayout(bottom_container);
    bottom_layout->setContentsMargins(0, 0, 0, 0);
    bottom_layout->setSpacing(0);
    right_layout->addWidget(bottom_container);

    right_sidebar = new RightSidebar(central);
    right_sidebar->hide();
    right_sidebar_open = false;

    busy_overlay = new BusyOverlay(this);
    busy_overlay->setGeometry(rect());
    busy_overlay->raise();
    busy_overlay->hide();
}

bool Vantrelle::auto_scan_setting() const {
    return database && database->get_bool(AppDbSettings::AUTO_SCAN_LAUNCH);
}

void Vantrelle::load_heavy_components() {
    database_owner_ = std::make_unique<Database>(setup_.store);
    database = database_owner_.get();
    api_client_owner_ = std::make_unique<APIClient>(setup_.api_base, *database, setup_.ca_bundle);
    api_client = api_client_owner_.get();

    connect(&global_signals(), &GlobalSignals::show_error, this, &Vantrelle::show_error_box, Qt::UniqueConnection);
    connect(&global_signals(), &GlobalSignals::show_app_busy, this, &Vantrelle::set_app_busy, Qt::UniqueConnection);

    CreateInitialSettings(*database);

    sys_worker = new SysInfoWorker(this);
    connect(sys_worker, &SysInfoWorker::finished, this, &Vantrelle::on_sys_info_loaded);
    sys_worker->start();

    bottom_ribbon = new BottomRibbon;
    bottom_layout->addWidget(bottom_ribbon);

    QWidget* overview = make_overview_page(database, bottom_ribbon, api_client);
    auto* backup = new PreScreen(stack, BACKUP_CONFIG(), database, bottom_ribbon, api_client);
    auto* restore = new PreScreen(stack, RESTORE_CONFIG(), database, bottom_ribbon, api_client);
    auto* cleaner = new PreScreen(stack, CLEANER_CONFIG(), database, bottom_ribbon, api_client);
    QWidget* settings = make_settings_page(database, bottom_ribbon);
    QWidget* scan = database->get_latest_scan_id()
                        ? make_scan_page(database, bottom_ribbon, api_client, false)
                        : new PreScreen(stack, SCAN_CONFIG(), database, bottom_ribbon, api_client);
    overview_page = overview;

    for (QWidget* page : {overview, scan, static_cast<QWidget*>(backup), static_cast<QWidget*>(restore),
                          static_cast<QWidget*>(cleaner), settings}) {
        stack->addWidget(page);
        if (has_signal(page, "busy_changed(bool)")) connect(page, SIGNAL(busy_changed(bool)), this, SLOT(set_app_busy(bool)));
    }
    if (has_signal(overview, "scan_clicked()")) {
        connect(overview, SIGNAL(scan_clicked()), this, SLOT(open_scan_from_overview()));
    }

    loaded_ = true;
    if (is_auto_scan_launch || auto_scan_setting()) {
        QTimer::singleShot(100, this, &Vantrelle::run_automatic_scan);
    } else if (database->get_bool(AppDbSettings::FIRST_RUN)) {
        _telemetry_dialog = new TelemetryConsentDialog(database, this);
        connect(_telemetry_dialog, &QDialog::finished, this, &Vantrelle::_on_telemetry_dialog_closed);
        QPointer<TelemetryConsentDialog> dialog = _telemetry_dialog;
        QTimer::singleShot(1500, this, [dialog] {
            if (dialog) dialog->show();
        });
    }
    emit heavy_components_loaded();
    if (startup_checks_requested_) run_startup_checks();
}

void Vantrelle::_on_telemetry_dialog_closed(int) {
    if (_telemetry_dialog) _telemetry_dialog->deleteLater();
    _telemetry_dialog = nullptr;
}

void Vantrelle::resizeEvent(QResizeEvent* event) {
    if (right_sidebar && centralWidget()) {
        const int w = right_sidebar->width();
        const int W = centralWidget()->width();
        const int H = centralWidget()->height();
        right_sidebar->setGeometry(right_sidebar_open ? W - w : W, TITLE_BAR_HEIGHT, w, H - TITLE_BAR_HEIGHT);
    }
    if (busy_overlay) busy_overlay->setGeometry(rect());
    QMainWindow::resizeEvent(event);
}

// Workers still running when the window goes are waited for, so no thread
// outlives the store and the client it uses.
void Vantrelle::_stop_threads() {
    for (QThread* thread : {static_cast<QThread*>(startup_thread), static_cast<QThread*>(registration_thread),
                            static_cast<QThread*>(sys_worker)}) {
        if (thread && thread->isRunning()) {
            thread->quit();
            thread->wait();
        }
    }
}

namespace {

// One worker on a fresh, named thread: finished goes to the result slot first,
// then ends the thread; both delete themselves afterwards.
template <class Worker, class Slot>
QThread* start_worker(Vantrelle* window, Worker* worker, const char* name, Slot slot) {
    auto* thread = new QThread;
    thread->setObjectName(name);
    worker->moveToThread(thread);
    QObject::connect(thread, &QThread::started, worker, &Worker::run);
    QObject::connect(worker, &Worker::finished, window, slot);
    QObject::connect(worker, &Worker::finished, thread, &QThread::quit);
    QObject::connect(worker, &Worker::finished, worker, &QObject::deleteLater);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    return thread;
}

}  // namespace

void Vantrelle::run_startup_checks() {
    set_app_busy(true);
    if (!loaded_) {
        startup_checks_requested_ = true;
        return;
    }
    startup_checks_requested_ = false;
    auto* worker = new StartupCheckWorker(*api_client);
    startup_worker = worker;
    startup_thread = start_worker(this, worker, "StartupCheckThread", &Vantrelle::on_startup_check_finished);
}

// A store that cannot take the record must not stop what the event is about.
void Vantrelle::_log_event(const QString& message, const char* level, const QString& context) {
    if (!database) return;
    try {
        database->log_system_event(message.toStdString(), level,
                                   context.isEmpty() ? std::nullopt : std::optional(context.toStdString()));
    } catch (const std::exception& e) {
        spdlog::error("Could not record \"{}\": {}", message.toStdString(), e.what());
    }
}

void Vantrelle::_fail_startup(const QString& event, const QString& context, const QString& title,
                              const QString& text) {
    _log_event(event, "WARNING", context);
    AppMessageBox box(title, text, AppMessageBox::ERROR, nullptr, true);
    box.exec();
    // A scheduled run or a script must not read this as success.
    emit startup_failed(EXIT_STARTUP_FAILED);
    QApplication::exit(EXIT_STARTUP_FAILED);
}

void Vantrelle::on_startup_check_finished(bool reachable) {
    set_app_busy(false);
    if (!reachable) {
        _fail_startup("API server unreachable.", "Startup Network Validation", "No Internet connection",
                      "We are unable to connect to our servers right now. Please try again later. The app will now "
                      "exit.");
        return;
    }
    start_registration_check();
}

void Vantrelle::start_registration_check() {
    const KeyRowRead key_id = database->is_fallback_mode() ? KeyRowRead{} : database->read_key_id();
    if (!key_id.read_ok) {
        // Keys made now would be lost at exit, or replace ones the store still holds.
        _fail_startup("The local store cannot be used.", "Startup Registration", "Storage error",
                      "We couldn't open this app's data file, so this session cannot be registered or saved. "
                      "Please check the disk and restart the app.");
        return;
    }
    if (key_id.value) {
        _run_pending_tray_action();
        return;
    }
    auto* worker = new RegistrationWorker(*api_client, [](const std::string& component) {
        return SysInfoExtractor::instance().get(component);
    });
    registration_worker = worker;
    registration_thread = start_worker(this, worker, "RegistrationThread", &Vantrelle::on_registration_finished);
}

void Vantrelle::on_registration_finished(bool success, const QVariant&) {
    if (!success) {
        _fail_startup("Machine registration failed.", "Startup Registration", "Registration failed",
                      "We couldn't register this machine with our servers. Please check your connection and restart "
                      "the app.");
        return;
    }
    _run_pending_tray_action();
}

void Vantrelle::on_sys_info_loaded(SysInfoExtractor* extractor) {
    sys_info = extractor;
    if (!extractor) return;
    ribbon->update_system_info_display(extractor);
}

void Vantrelle::_run_pending_tray_action() {
    if (!pending_action || *pending_action == 0) return;
    const int action = *pending_action;
    pending_action.reset();
    handle_tray_action(action);
}

void Vantrelle::handle_tray_action(int action) {
    if (windowState() & Qt::WindowMinimized) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    switch (action) {
        case IpcProtocol::TRAY_ACTION_RUN_SCAN: run_automatic_scan(); break;
        case IpcProtocol::TRAY_ACTION_BACKUP: open_backup_page(); break;
        case IpcProtocol::TRAY_ACTION_CHECK_UPDATES: open_check_updates(); break;
        case IpcProtocol::TRAY_ACTION_SETTINGS: open_settings_page(); break;
        case IpcProtocol::TRAY_ACTION_SCAN_SUMMARY: open_scan_summary_page(); break;
        default: break;
    }
}

void Vantrelle::switch_page(int index) {
    // A transition still running first reaches its end state.
    _finish_running_transition();
    if (index == stack->currentIndex()) {
        sidebar->setCurrentRow(index);
        return;
    }
    sidebar->block_interaction();
    _animate_stack_transition(stack->currentIndex(), index, PAGE_TRANSITION_MS);
    sidebar->setCurrentRow(index);
}

void Vantrelle::_animate_stack_transition(int current_index, int next_index, int duration) {
    if (current_index == next_index) return;
    QWidget* outgoing = stack->widget(current_index);
    QWidget* incoming = stack->widget(next_index);
    if (!outgoing || !incoming) {
        sidebar->unblock_interaction();
        return;
    }
    const QRect s = stack->rect();
    const int d = next_index > current_index ? 1 : -1;
    const int offset = d * s.width();

    incoming->resize(s.size());
    incoming->move(offset, 0);
    incoming->show();
    incoming->raise();

    auto make = [this, duration](QObject* target, const QByteArray& property, const QVariant& from, const QVariant& to) {
        auto* a = new QPropertyAnimation(target, property, this);
        a->setDuration(duration);
        a->setStartValue(from);
        a->setEndValue(to);
        a->setEasingCurve(QEasingCurve::OutCubic);
        return a;
    };
    auto* out_effect = new QGraphicsOpacityEffect(outgoing);
    outgoing->setGraphicsEffect(out_effect);
    auto* in_effect = new QGraphicsOpacityEffect(incoming);
    incoming->setGraphicsEffect(in_effect);

    auto* fade_out = make(out_effect, "opacity", 1.0, 0.0);
    auto* slide_out = make(outgoing, "pos", QPoint(0, 0), QPoint(floor_div(-offset, 6), 0));
    auto* fade_in = make(in_effect, "opacity", 0.0, 1.0);
    auto* slide_in = make(incoming, "pos", QPoint(offset, 0), QPoint(0, 0));

    transition_ = {next_index, outgoing, incoming};
    connect(slide_in, &QPropertyAnimation::finished, this, [this, slide_in] {
        if (!_anims.empty() && _anims.back() == slide_in) _finish_running_transition();
    });
    _anims = {fade_out, slide_out, fade_in, slide_in};
    for (auto& a : _anims) a->start(QAbstractAnimation::DeleteWhenStopped);
}

void Vantrelle::_finish_running_transition() {
    if (_anims.empty()) return;
    auto anims = std::move(_anims);
    _anims.clear();
    for (auto& a : anims) {
        if (a) {
            a->disconnect(this);
            a->stop();
        }
    }
    const Transition t = transition_;
    transition_ = {};
    if (t.next_index >= 0 && t.next_index < stack->count()) stack->setCurrentIndex(t.next_index);
    if (t.outgoing) {
        t.outgoing->move(0, 0);
        t.outgoing->setGraphicsEffect(nullptr);
    }
    if (t.incoming) {
        t.incoming->move(0, 0);
        t.incoming->setGraphicsEffect(nullptr);
    }
    sidebar->unblock_interaction();
}

void Vantrelle::open_scan_from_overview() { switch_page(AppPages::SCAN); }

void Vantrelle::open_sidebar_page(int page) {
    _finish_running_transition();
    sidebar->setCurrentRow(page);
    QWidget* widget = stack->widget(page);
    if (!widget) return;
    stack->setCurrentWidget(widget);
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect())) effect->setOpacity(1.0);
}

void Vantrelle::open_backup_page() { open_sidebar_page(AppPages::BACKUP); }
void Vantrelle::open_settings_page() { open_sidebar_page(AppPages::SETTINGS); }
void Vantrelle::open_scan_summary_page() { open_sidebar_page(AppPages::SCAN); }

void Vantrelle::run_automatic_scan() {
    if (_auto_scan_in_progress) return;
    _auto_scan_in_progress = true;
    const bool confirmed = AppMessageBox::ask_confirm(
        "Automatic Scan",
        "You are about to start a automatic driver scan of your system. Are you sure you want to continue", this);
    if (!confirmed) {
        _auto_scan_in_progress = false;
        return;
    }
    open_sidebar_page(AppPages::SCAN);
    QWidget* page = stack->widget(AppPages::SCAN);
    if (auto* intro = qobject_cast<PreScreen*>(page)) {
        page = intro->skip_to_next_page({.auto_start = true});
    } else if (page && page->metaObject()->indexOfMethod("_show_scan_ui()") >= 0) {
        QPointer<QWidget> target = page;
        QTimer::singleShot(50, this, [target] {
            if (target) QMetaObject::invokeMethod(target, "_show_scan_ui");
        });
    }
    if (has_signal(page, "auto_scan_finished()")) {
        connect(page, SIGNAL(auto_scan_finished()), this, SLOT(on_auto_scan_finished()),
                Qt::SingleShotConnection);
        sidebar->block_interaction();
    } else {
        // A page that cannot report its scan's end has nothing to wait for.
        _on_auto_scan_finished();
    }
}

void Vantrelle::_on_auto_scan_finished() {
    _auto_scan_in_progress = false;
    sidebar->unblock_interaction();
}

void Vantrelle::open_check_updates() {
    _log_event("Check for updates requested.", "INFO");
}

void Vantrelle::toggle_right_sidebar() {
    QWidget* central = centralWidget();
    const int W = central->width();
    const int H = central->height();
    const int w = right_sidebar->width();
    int start_x = 0;
    int end_x = 0;
    if (right_sidebar_open) {
        start_x = W - w;
        end_x = W;
    } else {
        start_x = W;
        end_x = W - w;
        right_sidebar->move(W, TITLE_BAR_HEIGHT);
        right_sidebar->resize(w, H - TITLE_BAR_HEIGHT);
        right_sidebar->raise();
        right_sidebar->show();
    }
    if (anim) {
        anim->disconnect(this);
        anim->stop();
        anim->deleteLater();
    }
    anim = new QPropertyAnimation(right_sidebar, "pos", this);
    anim->setDuration(RIGHT_PANEL_SLIDE_MS);
    anim->setStartValue(QPoint(start_x, TITLE_BAR_HEIGHT));
    anim->setEndValue(QPoint(end_x, TITLE_BAR_HEIGHT));
    anim->setEasingCurve(QEasingCurve::InOutCubic);
    connect(anim, &QPropertyAnimation::finished, this, [this] { _sidebar_anim_finished(right_sidebar_open); });
    anim->start();
    right_sidebar_open = !right_sidebar_open;
}

void Vantrelle::_sidebar_anim_finished(bool is_open) {
    if (!is_open) right_sidebar->hide();
}

void Vantrelle::set_app_busy(bool busy) {
    if (busy) {
        busy_overlay->setGeometry(rect());
        busy_overlay->show_overlay(BusyOverlay::CENTER_Y_MINUS_20);
        busy_overlay->raise();
    } else {
        busy_overlay->hide_overlay();
    }
}

void Vantrelle::show_error_box(const QVariantMap& error_data) {
    const QString title = error_data.value("title").toString();
    const QString message = error_data.value("message").toString();
    _log_event(message, "WARNING", title);
    AppMessageBox box(title, message, AppMessageBox::ERROR, this, true);
    box.exec();
}

}  // namespace quorvane
