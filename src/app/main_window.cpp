#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QScreen>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>
#include <utility>
#include <spdlog/spdlog.h>

#include "app/left_sidebar.h"
#include "app/right_menu_panel.h"
#include "app/page_table.h"
#include "app/telemetry_consent_dialog.h"
#include "app/title_bar.h"
#include "app/update_dialog.h"
#include "pages/overview_page.h"
#include "base/app_state.h"
#include "base/assets.h"
#include "base/ipc_protocol.h"
#include "core/global_signals.h"
#include "core/qt_text.h"
#include "core/sys_info_worker.h"
#include "core/system_info.h"
#include "ui/app_ribbon.h"
#include "ui/bottom_ribbon.h"
#include "ui/busy_overlay.h"
#include "ui/message_box.h"
#include "ui/picture_cache.h"
#include "ui/pre_screen.h"

namespace quorvane {

namespace {

constexpr int TITLE_BAR_HEIGHT = 42;
constexpr int RIGHT_PANEL_SLIDE_MS = 250;

// Floor division, so a backward slide drifts by the larger share.
int floor_div(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

}  // namespace

Vantrelle::Vantrelle(bool is_auto_scan, std::optional<int> pending, ShellSetup setup) : setup_(std::move(setup)) {
    setWindowFlags(Qt::FramelessWindowHint);
    setWindowTitle(QString::fromStdString(Config::APP_NAME));
    pending_action = pending;
    is_auto_scan_launch_ = is_auto_scan;
    register_shell_pages();
    center_window();
    init_ui_shell();
    QTimer::singleShot(50, this, [this] {
        heavy_load_due_ = true;
        // A shown window that has not painted yet (a busy machine) first
        // shows its frame: the heavy load then follows the first paint.
        // A window that never paints (minimised) is loaded a second later all the same.
        if (!isVisible() || first_frame_painted_) load_heavy_components_guarded();
        else
            QTimer::singleShot(1000, this, &Vantrelle::load_heavy_components_guarded);
    });
}

void Vantrelle::paintEvent(QPaintEvent* event) {
    QMainWindow::paintEvent(event);
    if (first_frame_painted_) return;
    first_frame_painted_ = true;
    if (heavy_load_due_) QTimer::singleShot(0, this, &Vantrelle::load_heavy_components_guarded);
}

// Opening the store derives its key and checks the file, tens of
// milliseconds the shown frame would freeze for: a worker does it, with the
// client and the initial settings (store work, no broadcasts), and the rest
// of the load (widgets) follows here once it is done.
void Vantrelle::load_heavy_components_guarded() {
    if (heavy_load_started_) return;
    heavy_load_started_ = true;
    store_opener_ = QThread::create([this] {
        try {
            opened_store_ = std::make_unique<Database>(setup_.store);
            // The client's first one sets up TLS for the process: milliseconds too.
            opened_client_ = std::make_unique<APIClient>(setup_.api_base, *opened_store_, setup_.ca_bundle);
            CreateInitialSettings(*opened_store_);
        } catch (const std::exception&) {
            store_open_error_ = std::current_exception();
        } catch (...) {
            store_open_error_ = std::make_exception_ptr(std::runtime_error("the store could not be opened"));
        }
        // This thread's connection goes with the thread; the key stays derived.
        try {
            if (opened_store_) opened_store_->close();
        } catch (const std::exception& e) {
            spdlog::error("Closing the store opener's connection failed: {}", e.what());
        }
    });
    store_opener_->setObjectName("StoreOpenThread");
    connect(store_opener_, &QThread::finished, this, &Vantrelle::on_store_opened);
    store_opener_->start();
}

void Vantrelle::on_store_opened() {
    store_opener_->wait();
    delete std::exchange(store_opener_, nullptr);
    run_load_step([this] {
        if (store_open_error_) std::rethrow_exception(std::exchange(store_open_error_, nullptr));
        load_heavy_components();
    });
}

// Every turn of the load ends the same way on an error: the window cannot
// work without its store and pages.
void Vantrelle::run_load_step(const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& e) {
        spdlog::critical("Loading the main window failed: {}", e.what());
        load_stopped_ = true;
        set_app_busy(false);
        AppMessageBox::error("Startup failed", QString::fromUtf8(e.what()), nullptr);
        QApplication::exit(1);
    }
}

void Vantrelle::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    // A window closed while loading builds nothing more: no page, no consent
    // dialog, no automatic scan and no start-up chain follow.
    if (event->isAccepted() && !loaded_) load_stopped_ = true;
}

// The pages and dialogs hold the store and the client: every worker they
// started is stopped and waited for, then they go, and the store and the
// client last (they are the last members to be destroyed).
Vantrelle::~Vantrelle() {
    stop_all_worker_threads();
    stop_threads();
    // A page built by a load that stopped before the stack took it.
    if (joining_page_ && !joining_page_->parent()) delete joining_page_;
    delete takeCentralWidget();
    delete telemetry_dialog_;
    for (QDialog* dialog : findChildren<QDialog*>(QString(), Qt::FindDirectChildrenOnly)) delete dialog;
}

// The system-information thread is the window's own; the start-up chain's
// workers stop with their owners.
void Vantrelle::stop_threads() {
    if (store_opener_) {
        store_opener_->wait();
        delete std::exchange(store_opener_, nullptr);
    }
    if (sys_worker_ && sys_worker_->isRunning()) {
        sys_worker_->quit();
        sys_worker_->wait();
    }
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
    std::vector<ui::PictureRequest> pictures{
        {to_qstring(assets::APP_ICON_24_PNG), QSize()},
        {to_qstring(assets::APP_ICON_48_PNG), QSize()},
        {to_qstring(assets::RS_SETTINGS_ICON), QSize(RightSidebar::ICON_SIZE, RightSidebar::ICON_SIZE)}};
    for (const auto& item : MENU_ITEMS()) pictures.push_back({to_qstring(item.second), QSize(24, 24)});
    ui::prefetch_pictures(pictures);
}

void Vantrelle::init_ui_shell() {
    auto* central = new QWidget;
    setCentralWidget(central);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    title_bar_ = new TitleBar(this);
    column->addWidget(title_bar_);

    ribbon = new AppRibbon;
    column->addWidget(ribbon);

    auto* main_row = new QHBoxLayout;
    main_row->setContentsMargins(0, 0, 0, 0);
    main_row->setSpacing(0);
    column->addLayout(main_row);

    sidebar = new LeftSidebar;
    connect(sidebar, &LeftSidebar::currentRowChanged, this, &Vantrelle::switch_page);
    main_row->addWidget(sidebar);

    right_container_ = new QWidget;
    auto* right_layout = new QVBoxLayout(right_container_);
    right_layout->setContentsMargins(0, 0, 0, 0);
    right_layout->setSpacing(0);
    main_row->addWidget(right_container_);

    content_area_ = new QWidget;
    content_area_->setObjectName("ContentArea");
    auto* content_layout = new QVBoxLayout(content_area_);
    content_layout->setContentsMargins(20, 20, 20, 20);
    content_layout->setSpacing(0);
    stack = new QStackedWidget;
    content_layout->addWidget(stack);
    right_layout->addWidget(content_area_);

    bottom_container_ = new QWidget;
    bottom_container_->setObjectName("BottomRibbonContainer");
    bottom_layout_ = new QVBoxLayout(bottom_container_);
    bottom_layout_->setContentsMargins(0, 0, 0, 0);
    bottom_layout_->setSpacing(0);
    right_layout->addWidget(bottom_container_);

    right_sidebar = new RightSidebar(central);
    right_sidebar->hide();
    right_sidebar_open_ = false;

    busy_overlay = new BusyOverlay(this);
    busy_overlay->setGeometry(rect());
    busy_overlay->raise();
    busy_overlay->hide();
}

bool Vantrelle::auto_scan_setting() const { return database && database->get_bool(AppDbSettings::AUTO_SCAN_LAUNCH); }

void Vantrelle::load_heavy_components() {
    if (load_stopped_) return;
    database_owner_ = std::move(opened_store_);
    database = database_owner_.get();
    api_client_owner_ = std::move(opened_client_);
    api_client = api_client_owner_.get();

    connect(&global_signals(), &GlobalSignals::show_error, this, &Vantrelle::show_error_box, Qt::UniqueConnection);
    connect(&global_signals(), &GlobalSignals::show_app_busy, this, &Vantrelle::set_app_busy, Qt::UniqueConnection);

    sys_worker_ = new SysInfoWorker(this);
    connect(sys_worker_, &SysInfoWorker::finished, this, &Vantrelle::on_sys_info_loaded);
    sys_worker_->start();

    bottom_ribbon_ = new BottomRibbon;
    bottom_layout_->addWidget(bottom_ribbon_);

    // The GUI thread's own connection opens in this light turn rather than in
    // the Overview's first refresh; a failure is left to the first reader, as before.
    try {
        (void)database->connection();
    } catch (const std::exception& e) {
        spdlog::warn("The window's store connection did not open yet: {}", e.what());
    }

    // The pages follow, a step a turn of the event loop: the whole set at once
    // froze the shown frame for tens of milliseconds.
    next_slot_ = 0;
    slot_step_ = SlotStep::Build;
    load_turn_ = new QTimer(this);
    load_turn_->setSingleShot(true);
    load_turn_->setInterval(0);
    connect(load_turn_, &QTimer::timeout, this, &Vantrelle::build_next_slot);
    load_turn_->start();
}

// Each slot takes its turns: its page is built, then it becomes the stack's
// hidden child and is styled there, then it is laid out at the stack's size,
// then it joins the stack. What the page queued as it was built, and its
// first paint when it is the one shown, get a turn of their own.
void Vantrelle::build_next_slot() {
    if (load_stopped_) return;
    const std::vector<PageEntry>& table = page_table();
    if (next_slot_ >= table.size() && slot_step_ == SlotStep::Build) {
        // The first start's consent question is built in a turn of its own.
        if (!consent_built_) {
            consent_built_ = true;
            run_load_step([this] { build_consent_dialog(); });
            if (!load_stopped_) load_turn_->start();
            return;
        }
        run_load_step([this] { finish_heavy_load(); });
        return;
    }
    run_load_step([this, &table] {
        switch (slot_step_) {
            case SlotStep::Build:
                joining_page_ =
                    build_slot(table[next_slot_], SlotServices{stack, database, bottom_ribbon_, api_client});
                slot_step_ = SlotStep::Built;
                break;
            case SlotStep::Built:
                // A page built in parts takes a turn for each.
                if (!joining_page_ || !joining_page_->build_next_part()) slot_step_ = SlotStep::Adopt;
                break;
            case SlotStep::Adopt:
                if (joining_page_) {
                    // A page the table built in place is the stack's child already.
                    if (joining_page_->parentWidget() != stack) joining_page_->setParent(stack);
                    // A page that will not be the shown one goes under the others as it joins,
                    // which repaints what it covers of the shown stack: it goes there now,
                    // while it covers nothing, and joining then leaves it where it is.
                    if (stack->count() > 0) {
                        joining_page_->resize(0, 0);
                        joining_page_->lower();
                    }
                    joining_page_->ensurePolished();
                }
                slot_step_ = SlotStep::Prepare;
                break;
            case SlotStep::Prepare:
                if (joining_page_) joining_page_->prepare_to_join(stack->size());
                slot_step_ = SlotStep::Join;
                break;
            case SlotStep::Join:
                if (joining_page_) add_page(joining_page_);
                joining_page_ = nullptr;
                ++next_slot_;
                slot_step_ = SlotStep::Joined;
                if (!overview_page) {
                    overview_page = qobject_cast<OverviewPage*>(stack->widget(AppPages::OVERVIEW));
                    // The system information may have come before its page.
                    if (overview_page && sys_info_) overview_page->update_system_info_display(sys_info_);
                }
                break;
            case SlotStep::Joined:
                slot_step_ = SlotStep::Build;
                break;
        }
    });
    if (!load_stopped_) load_turn_->start();
}

// An automatic scan comes instead of the question.
void Vantrelle::build_consent_dialog() {
    if (is_auto_scan_launch_ || auto_scan_setting() || !database->get_bool(AppDbSettings::FIRST_RUN)) return;
    telemetry_dialog_ = new TelemetryConsentDialog(database, this);
}

void Vantrelle::finish_heavy_load() {
    loaded_ = true;
    if (is_auto_scan_launch_ || auto_scan_setting()) {
        QTimer::singleShot(100, this, &Vantrelle::run_automatic_scan);
    } else if (telemetry_dialog_) {
        connect(telemetry_dialog_, &QDialog::finished, this, &Vantrelle::on_telemetry_dialog_closed);
        QPointer<TelemetryConsentDialog> dialog = telemetry_dialog_;
        QTimer::singleShot(1500, this, [dialog] {
            if (dialog) dialog->show();
        });
    }
    emit heavy_components_loaded();
    if (startup_checks_requested_) run_startup_checks();
    // A tray action that came while the pages were being built lands now.
    if (const std::optional<int> action = std::exchange(held_tray_action_, std::nullopt)) handle_tray_action(*action);
}

void Vantrelle::add_page(Page* page) {
    stack->addWidget(page);
    connect(page, &Page::busy_changed, this, &Vantrelle::set_app_busy);
    // Only the Overview offers the scan button.
    connect(page, &Page::scan_clicked, this, &Vantrelle::show_scan_view);
}

void Vantrelle::on_telemetry_dialog_closed(int) {
    if (telemetry_dialog_) telemetry_dialog_->deleteLater();
    telemetry_dialog_ = nullptr;
}

void Vantrelle::resizeEvent(QResizeEvent* event) {
    if (right_sidebar && centralWidget()) {
        const int w = right_sidebar->width();
        const int W = centralWidget()->width();
        const int H = centralWidget()->height();
        right_sidebar->setGeometry(right_sidebar_open_ ? W - w : W, TITLE_BAR_HEIGHT, w, H - TITLE_BAR_HEIGHT);
    }
    if (busy_overlay) busy_overlay->setGeometry(rect());
    QMainWindow::resizeEvent(event);
}

void Vantrelle::on_sys_info_loaded(SysInfoExtractor* extractor) {
    sys_info_ = extractor;
    if (!extractor || !ribbon) return;
    ribbon->update_system_info_display(extractor);
    if (overview_page) overview_page->update_system_info_display(extractor);
}

void Vantrelle::handle_tray_action(int action) {
    if (windowState() & Qt::WindowMinimized) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    if (!loaded_) {
        // Its page may not exist yet.
        held_tray_action_ = action;
        return;
    }
    switch (action) {
        case IpcProtocol::TRAY_ACTION_RUN_SCAN:
            run_automatic_scan();
            break;
        case IpcProtocol::TRAY_ACTION_CHECK_UPDATES:
            open_check_updates();
            break;
        default:
            // The page table says which actions show a page; others only bring the window up.
            if (const std::optional<int> slot = tray_route(action)) open_sidebar_page(*slot);
            break;
    }
}

void Vantrelle::switch_page(int index) {
    // A transition still running first reaches its end state.
    finish_running_transition();
    if (index == stack->currentIndex()) {
        sidebar->setCurrentRow(index);
        return;
    }
    sidebar->block_interaction();
    animate_stack_transition(stack->currentIndex(), index, PAGE_TRANSITION_MS);
    sidebar->setCurrentRow(index);
}

void Vantrelle::animate_stack_transition(int current_index, int next_index, int duration) {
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

    auto make = [this, duration](QObject* target, const QByteArray& property, const QVariant& from,
                                 const QVariant& to) {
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
        if (!anims_.empty() && anims_.back() == slide_in) finish_running_transition();
    });
    anims_ = {fade_out, slide_out, fade_in, slide_in};
    for (auto& a : anims_) a->start(QAbstractAnimation::DeleteWhenStopped);
}

void Vantrelle::finish_running_transition() {
    if (anims_.empty()) return;
    auto anims = std::move(anims_);
    anims_.clear();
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

void Vantrelle::show_scan_view() { switch_page(AppPages::SCAN); }

void Vantrelle::open_sidebar_page(int page) {
    finish_running_transition();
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
    if (auto_scan_in_progress_) return;
    auto_scan_in_progress_ = true;
    const bool confirmed = AppMessageBox::ask_confirm(
        "Automatic Scan",
        "You are about to start a automatic driver scan of your system. Are you sure you want to continue", this);
    if (!confirmed) {
        auto_scan_in_progress_ = false;
        return;
    }
    open_sidebar_page(AppPages::SCAN);
    auto* page = qobject_cast<Page*>(stack->widget(AppPages::SCAN));
    if (auto* intro = qobject_cast<PreScreen*>(page)) {
        // The page built here starts its one scan by itself.
        page = intro->skip_to_next_page({.auto_start = true});
    } else if (page && page->offers_scan()) {
        QPointer<Page> target = page;
        QTimer::singleShot(50, this, [target] {
            if (target) target->start_scan();
        });
    }
    if (page && page->offers_scan()) {
        page->await_auto_scan_end();
        connect(page, &Page::auto_scan_finished, this, &Vantrelle::on_auto_scan_finished, Qt::SingleShotConnection);
        sidebar->block_interaction();
    } else {
        // A page that cannot report its scan's end has nothing to wait for.
        on_auto_scan_finished();
    }
}

void Vantrelle::on_auto_scan_finished() {
    auto_scan_in_progress_ = false;
    sidebar->unblock_interaction();
}

void Vantrelle::open_check_updates() {
    log_event("Check for updates requested.", "INFO");
    if (update_dialog_) {
        update_dialog_->raise_and_activate();
        return;
    }
    if (!api_client) return;  // still loading; a pending action runs once loaded
    update_dialog_ = new UpdateDialog(*api_client, Config::APP_VERSION_CODE, database, this);
    connect(update_dialog_, &QDialog::finished, this, &Vantrelle::on_update_dialog_closed);
    update_dialog_->show();
}

void Vantrelle::on_update_dialog_closed(int) { update_dialog_ = nullptr; }

UpdateDialog* Vantrelle::update_dialog() const { return update_dialog_; }

void Vantrelle::toggle_right_sidebar() {
    QWidget* central = centralWidget();
    const int W = central->width();
    const int H = central->height();
    const int w = right_sidebar->width();
    int start_x = 0;
    int end_x = 0;
    if (right_sidebar_open_) {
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
    if (anim_) {
        anim_->disconnect(this);
        anim_->stop();
        anim_->deleteLater();
    }
    anim_ = new QPropertyAnimation(right_sidebar, "pos", this);
    anim_->setDuration(RIGHT_PANEL_SLIDE_MS);
    anim_->setStartValue(QPoint(start_x, TITLE_BAR_HEIGHT));
    anim_->setEndValue(QPoint(end_x, TITLE_BAR_HEIGHT));
    anim_->setEasingCurve(QEasingCurve::InOutCubic);
    connect(anim_, &QPropertyAnimation::finished, this, [this] { sidebar_anim_finished(right_sidebar_open_); });
    anim_->start();
    right_sidebar_open_ = !right_sidebar_open_;
}

void Vantrelle::sidebar_anim_finished(bool is_open) {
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
    log_event(message, "WARNING", title);
    AppMessageBox box(title, message, AppMessageBox::ERROR, this, true);
    box.exec();
}

}  // namespace quorvane
