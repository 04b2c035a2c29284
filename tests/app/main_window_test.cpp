#include "app/main_window.h"
#include "pages/overview_page.h"

#include <gtest/gtest.h>

#include <QGraphicsOpacityEffect>
#include <QPaintEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>
#include <functional>
#include <thread>
#include <utility>

#include "app/entry.h"
#include "app/left_sidebar.h"
#include "pages/scan_page.h"
#include "app/tray_message_filter.h"
#include "base/app_state.h"
#include "base/ipc_protocol.h"
#include "core/worker.h"
#include "platform/window_messages.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "ui/busy_overlay.h"
#include "ui/message_box.h"
#include "ui/pre_screen.h"
#include "window_fixture.h"

namespace quorvane {
namespace {

using test::pump_for;
using test::wait_until;

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override { test::qt_app(); }
    ShellSetup setup() const {
        ShellSetup s;
        s.store.db_path = dir / "system.bin";
        s.api_base = "https://127.0.0.1:9";  // nothing listens there
        return s;
    }
    std::unique_ptr<Vantrelle> make(bool auto_scan = false, std::optional<int> action = std::nullopt) {
        auto window = std::make_unique<Vantrelle>(auto_scan, action, setup());
        window->show();
        EXPECT_TRUE(wait_until([&] { return window->is_loaded(); }));
        return window;
    }
    test::TempDir dir;
};

TEST_F(MainWindowTest, FramelessFixedCentredWithSixSlots) {
    Vantrelle window(false, std::nullopt, setup());
    EXPECT_EQ(window.windowTitle(), "Quorvane");
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window.size(), QSize(1100, 640));
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_EQ(window.frameGeometry().center(), QGuiApplication::primaryScreen()->availableGeometry().center());
    EXPECT_FALSE(window.is_loaded());
    EXPECT_EQ(window.stack->count(), 0);
    window.show();
    ASSERT_TRUE(wait_until([&] { return window.is_loaded(); }));
    ASSERT_EQ(window.stack->count(), 6);
    for (int slot : {AppPages::SCAN, AppPages::BACKUP, AppPages::RESTORE, AppPages::CLEANER}) {
        EXPECT_NE(qobject_cast<PreScreen*>(window.stack->widget(slot)), nullptr) << slot;
    }
    EXPECT_EQ(window.stack->widget(AppPages::OVERVIEW), window.overview_page);
    EXPECT_TRUE(wait_until([&] { return window.stack->size() == QSize(960, 458); }));
    EXPECT_EQ(window.sidebar->width(), 100);
}

// Deriving the store key takes tens of milliseconds, which the shown frame
// must not freeze for.
TEST_F(MainWindowTest, StoreKeyIsDerivedOffTheGuiThread) {
    auto window = make();
    ASSERT_NE(window->database, nullptr);
    EXPECT_FALSE(window->database->is_fallback_mode());
    const auto derived_on = window->database->key_derived_on();
    ASSERT_TRUE(derived_on.has_value());
    EXPECT_NE(*derived_on, std::this_thread::get_id());
    EXPECT_NO_THROW(window->database->connection());  // the GUI thread's own, keyed without deriving
}

TEST_F(MainWindowTest, ForwardSwitchSlidesAndFadesThenRests) {
    auto window = make();
    QWidget* overview = window->stack->widget(0);
    QWidget* backup = window->stack->widget(2);
    window->switch_page(AppPages::BACKUP);
    EXPECT_TRUE(window->transition_running());
    EXPECT_EQ(window->stack->currentIndex(), 0);  // changes only at the end
    EXPECT_TRUE(window->sidebar->shield()->isVisible());
    EXPECT_EQ(window->sidebar->currentRow(), AppPages::BACKUP);
    EXPECT_NE(qobject_cast<QGraphicsOpacityEffect*>(overview->graphicsEffect()), nullptr);
    // Mid-slide, however long the first frames take on a loaded machine.
    ASSERT_TRUE(wait_until([&] { return overview->x() < 0 || !window->transition_running(); }));
    EXPECT_LT(overview->x(), 0);
    EXPECT_GT(backup->x(), 0);
    ASSERT_TRUE(wait_until([&] { return !window->transition_running(); }));
    EXPECT_EQ(window->stack->currentIndex(), AppPages::BACKUP);
    EXPECT_EQ(overview->pos(), QPoint(0, 0));
    EXPECT_EQ(backup->pos(), QPoint(0, 0));
    EXPECT_EQ(overview->graphicsEffect(), nullptr);
    EXPECT_EQ(backup->graphicsEffect(), nullptr);
    EXPECT_FALSE(window->sidebar->shield()->isVisible());
}

TEST_F(MainWindowTest, SwitchToCurrentSlotDoesNothing) {
    auto window = make();
    window->switch_page(AppPages::OVERVIEW);
    EXPECT_FALSE(window->transition_running());
    EXPECT_FALSE(window->sidebar->shield()->isVisible());
}

TEST_F(MainWindowTest, NewTransitionCompletesTheRunningOneFirst) {
    auto window = make();
    window->switch_page(AppPages::BACKUP);
    // Mid-slide, however long the first frames take on a loaded machine.
    ASSERT_TRUE(wait_until([&] { return window->stack->widget(0)->x() < 0 || !window->transition_running(); }));
    ASSERT_TRUE(window->transition_running());
    window->switch_page(AppPages::RESTORE);
    // The first transition's end state holds, and the new one starts from it.
    EXPECT_EQ(window->stack->currentIndex(), AppPages::BACKUP);
    EXPECT_EQ(window->stack->widget(0)->pos(), QPoint(0, 0));
    EXPECT_EQ(window->stack->widget(0)->graphicsEffect(), nullptr);
    ASSERT_TRUE(wait_until([&] { return !window->transition_running(); }));
    EXPECT_EQ(window->stack->currentIndex(), AppPages::RESTORE);
    EXPECT_EQ(window->sidebar->currentRow(), AppPages::RESTORE);
    EXPECT_FALSE(window->sidebar->shield()->isVisible());
}

TEST_F(MainWindowTest, TrayActionsJumpAtOnce) {
    auto window = make();
    struct Case {
        int action;
        int slot;
    };
    for (const Case c : {Case{2, AppPages::BACKUP}, Case{4, AppPages::SETTINGS}, Case{6, AppPages::SCAN}}) {
        window->showMinimized();
        window->handle_tray_action(c.action);
        EXPECT_FALSE(window->windowState() & Qt::WindowMinimized);
        EXPECT_EQ(window->stack->currentIndex(), c.slot) << c.action;
        EXPECT_EQ(window->sidebar->currentRow(), c.slot) << c.action;
        EXPECT_FALSE(window->transition_running());
    }
    window->handle_tray_action(99);  // only brings the window up
    EXPECT_EQ(window->stack->currentIndex(), AppPages::SCAN);
}

TEST_F(MainWindowTest, JumpShowsAContinuedIntroScreenFullyOpaque) {
    auto window = make();
    auto* intro = qobject_cast<PreScreen*>(window->stack->widget(AppPages::BACKUP));
    window->open_backup_page();
    intro->skip_to_next_page();
    intro->opacity_effect()->setOpacity(0.0);  // as a completed fade-out leaves it
    window->open_sidebar_page(AppPages::OVERVIEW);
    window->handle_tray_action(2);
    EXPECT_EQ(window->stack->currentWidget(), intro);
    EXPECT_DOUBLE_EQ(intro->opacity_effect()->opacity(), 1.0);
}

TEST_F(MainWindowTest, BusyIsASwitchNotACounter) {
    auto window = make();
    window->set_app_busy(true);
    window->set_app_busy(true);
    EXPECT_TRUE(window->busy_overlay->isVisible());
    EXPECT_EQ(window->busy_overlay->geometry(), window->rect());
    window->set_app_busy(false);
    EXPECT_FALSE(window->busy_overlay->isVisible());
}

TEST_F(MainWindowTest, RightPanelSlidesInAndOut) {
    auto window = make();
    QWidget* central = window->centralWidget();
    window->toggle_right_sidebar();
    EXPECT_TRUE(window->right_sidebar_open());
    EXPECT_TRUE(window->right_sidebar->isVisible());
    ASSERT_TRUE(wait_until([&] { return window->right_sidebar->x() == central->width() - 260; }));
    EXPECT_EQ(window->right_sidebar->y(), 42);
    EXPECT_EQ(window->right_sidebar->height(), central->height() - 42);
    window->toggle_right_sidebar();
    EXPECT_FALSE(window->right_sidebar_open());
    ASSERT_TRUE(wait_until([&] { return !window->right_sidebar->isVisible(); }));
    EXPECT_EQ(window->right_sidebar->x(), central->width());
}

TEST_F(MainWindowTest, PostedMessagesReachTheWindowThroughTheFilter) {
    test::TempDir runtime;
    const test::ScopedEnv env("QRVN_RUNTIME_DIR", runtime.path().string());
    auto window = make();
    Vantrelle* raw = window.get();
    TrayMessageFilter filter([raw] { return raw; });
    const auto hwnd = platform::find_window(std::nullopt, IpcProtocol::MAIN_WINDOW_TITLE);
    ASSERT_TRUE(hwnd);

    window->showMinimized();
    ASSERT_TRUE(platform::post_message(hwnd, platform::WM_SHOWWINDOW_REQUEST, 9, 0));
    ASSERT_TRUE(platform::post_message(hwnd, IpcProtocol::WM_OPEN_PAGE, 4, 0));
    ASSERT_TRUE(wait_until([&] { return window->stack->currentIndex() == AppPages::SETTINGS; }));
    EXPECT_FALSE(window->windowState() & Qt::WindowMinimized);

    EXPECT_TRUE(filter.nativeEventFilter({WM_SYSCOMMAND, SC_MAXIMIZE | 0x2, 0, 0}));
    EXPECT_TRUE(filter.nativeEventFilter({WM_SYSCOMMAND, SC_MINIMIZE, 0, 0}));
    EXPECT_FALSE(filter.nativeEventFilter({WM_SYSCOMMAND, 0xF060, 0, 0}));

    ASSERT_TRUE(platform::post_message(hwnd, IpcProtocol::WM_QUIT_MAIN_APP, 0, 0));
    EXPECT_TRUE(wait_until([&] { return !window->isVisible(); }));
}

TEST_F(MainWindowTest, FilterIgnoresMessagesBeforeTheWindowExists) {
    test::TempDir runtime;
    const test::ScopedEnv env("QRVN_RUNTIME_DIR", runtime.path().string());
    TrayMessageFilter filter([] { return static_cast<Vantrelle*>(nullptr); });
    EXPECT_FALSE(filter.nativeEventFilter({IpcProtocol::WM_OPEN_PAGE, 4, 0, 0}));
    EXPECT_FALSE(filter.nativeEventFilter({IpcProtocol::WM_QUIT_MAIN_APP, 0, 0, 0}));
}

TEST_F(MainWindowTest, ExitNoticeFollowsTheExitOnCloseSetting) {
    test::TempDir runtime;
    const test::ScopedEnv env("QRVN_RUNTIME_DIR", runtime.path().string());
    notify_tray_on_exit(nullptr);  // no notifier: nothing to post, nothing fails
    platform::MessageWindow tray(IpcProtocol::TRAY_WINDOW_CLASS, "TrayNotifierHiddenWindow");
    auto next_message = [&] {
        std::optional<platform::ReceivedMessage> m;
        wait_until([&] { return (m = tray.receive()).has_value(); }, 2000);
        return m ? m->message : 0u;
    };
    notify_tray_on_exit(nullptr);  // before the store exists the setting counts as off
    EXPECT_EQ(next_message(), IpcProtocol::WM_MAIN_APP_CLOSED);
    auto window = make();
    window->database->set_bool(AppDbSettings::EXIT_ON_CLOSE, false);
    notify_tray_on_exit(window.get());
    EXPECT_EQ(next_message(), IpcProtocol::WM_MAIN_APP_CLOSED);
    window->database->set_bool(AppDbSettings::EXIT_ON_CLOSE, true);
    notify_tray_on_exit(window.get());
    EXPECT_EQ(next_message(), IpcProtocol::WM_EXIT_TRAY_APP);
}

// Answers the next confirmation box with OK or Cancel.
void answer_next_box(bool ok) {
    QTimer::singleShot(50, [ok] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<AppMessageBox*>(w);
            if (box && box->isVisible()) (ok ? box->ok_button() : box->cancel_button())->click();
        }
    });
}

// Closes every error box that comes up until it goes, so that a failed scan does not wait for a user.
struct BoxCloser {
    QTimer timer;
    int closed = 0;
    BoxCloser() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<AppMessageBox*>(w);
                if (box && box->isVisible() && box->msg_type() == AppMessageBox::ERROR) {
                    box->ok_button()->click();
                    ++closed;
                }
            }
        });
        timer.start(20);
    }
};

TEST_F(MainWindowTest, AutomaticScanAsksFirstThenBuildsTheScanPageOnce) {
    auto window = make();
    answer_next_box(false);
    window->run_automatic_scan();
    EXPECT_EQ(window->stack->count(), 6);
    EXPECT_FALSE(window->auto_scan_in_progress());

    answer_next_box(true);
    window->run_automatic_scan();
    ASSERT_EQ(window->stack->count(), 7);
    EXPECT_EQ(window->stack->currentIndex(), 6);
    EXPECT_EQ(window->sidebar->currentRow(), AppPages::SCAN);
    auto* page = qobject_cast<ScanPage*>(window->stack->widget(6));
    ASSERT_NE(page, nullptr);
    QSignalSpy ends(page, &Page::auto_scan_finished);
    EXPECT_TRUE(window->auto_scan_in_progress());
    EXPECT_TRUE(window->sidebar->shield()->isVisible());
    // No tools and no backend here: the one scan ends in the failure view, and that ends the wait too.
    BoxCloser boxes;
    ASSERT_TRUE(wait_until([&] { return !window->auto_scan_in_progress(); }, 60000));
    EXPECT_EQ(page->view(), ScanPage::View::Failure);
    EXPECT_FALSE(window->sidebar->shield()->isVisible());
    EXPECT_EQ(ends.count(), 1);
    EXPECT_EQ(window->stack->count(), 7) << "exactly one page, one scan";
}

// A Scan slot page that runs scans: counts its starts, ends its scan when told.
class ScanningPage : public Page {
public:
    bool offers_scan() const override { return true; }
    void start_scan() override { ++starts; }
    void end_scan() { report_scan_end(); }
    int starts = 0;
};

TEST_F(MainWindowTest, ScanPageInItsSlotScansOnceAndReportsItsEndOnce) {
    auto window = make();
    auto* page = new ScanningPage;
    delete window->stack->widget(AppPages::SCAN);
    window->stack->insertWidget(AppPages::SCAN, page);
    int ends = 0;
    QObject::connect(page, &Page::auto_scan_finished, [&] { ++ends; });

    answer_next_box(true);
    window->run_automatic_scan();
    EXPECT_EQ(window->stack->currentWidget(), page);
    ASSERT_TRUE(wait_until([&] { return page->starts == 1; }));
    EXPECT_TRUE(window->auto_scan_in_progress());
    EXPECT_TRUE(window->sidebar->shield()->isVisible());
    // Dropped: no second box, no second scan comes within the time one would take to show.
    window->run_automatic_scan();
    pump_for(100);
    EXPECT_EQ(page->starts, 1);

    page->end_scan();
    EXPECT_FALSE(window->auto_scan_in_progress());
    EXPECT_FALSE(window->sidebar->shield()->isVisible());
    page->end_scan();  // a later manual scan is not the automatic one
    EXPECT_EQ(ends, 1);
}

TEST_F(MainWindowTest, SlotPagesReachTheWindowThroughTheirSignals) {
    auto window = make();
    emit window->overview_page->busy_changed(true);
    EXPECT_TRUE(window->busy_overlay->isVisible());
    emit qobject_cast<Page*>(window->stack->widget(AppPages::SETTINGS))->busy_changed(false);
    EXPECT_FALSE(window->busy_overlay->isVisible());

    emit window->overview_page->scan_clicked();
    EXPECT_TRUE(window->transition_running());
    EXPECT_TRUE(wait_until([&] { return window->stack->currentIndex() == AppPages::SCAN; }));
    EXPECT_EQ(navigator_of(window->overview_page), static_cast<Navigator*>(window.get()));
}

// Runs a step the first time a page joins the stack (it becomes the one
// shown), while the load is on. A page is the stack's child before it joins.
class OnFirstPage : public QObject {
public:
    OnFirstPage(QStackedWidget* stack, std::function<void()> step) : step_(std::move(step)) {
        connect(stack, &QStackedWidget::currentChanged, this, [this] {
            if (step_) std::exchange(step_, nullptr)();
        });
    }

private:
    std::function<void()> step_;
};

// The pages come one a turn: an event posted while the first is being added
// is handled before the last exists, and the load still ends with all six.
TEST_F(MainWindowTest, TheLoadYieldsToTheEventLoopBetweenPages) {
    Vantrelle window(false, std::nullopt, setup());
    int pages_when_the_timer_ran = -1;
    OnFirstPage hook(window.stack,
                     [&] { QTimer::singleShot(0, [&] { pages_when_the_timer_ran = window.stack->count(); }); });
    window.show();
    ASSERT_TRUE(wait_until([&] { return window.is_loaded() && pages_when_the_timer_ran >= 0; }));
    EXPECT_GE(pages_when_the_timer_ran, 1);
    EXPECT_LT(pages_when_the_timer_ran, 6);
    EXPECT_EQ(window.stack->count(), 6);
    EXPECT_EQ(window.stack->widget(AppPages::OVERVIEW), window.overview_page);
}

// Counts the paints of a widget that cover all of it since it last took a
// new size (after which it is rightly painted whole again).
class WholePaints : public QObject {
public:
    explicit WholePaints(QWidget* widget) : widget_(widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != widget_) return false;
        if (event->type() == QEvent::Resize) count = 0;
        if (event->type() == QEvent::Paint && static_cast<QPaintEvent*>(event)->rect().contains(widget_->rect()))
            ++count;
        return false;
    }

private:
    QWidget* widget_;
};

// The shown page is painted whole once: the hidden pages joining after it
// do not repaint it.
TEST_F(MainWindowTest, HiddenPagesJoinWithoutRepaintingTheShownOne) {
    Vantrelle window(false, std::nullopt, setup());
    std::unique_ptr<WholePaints> paints;
    OnFirstPage hook(window.stack, [&] { paints = std::make_unique<WholePaints>(window.stack->widget(0)); });
    window.show();
    ASSERT_TRUE(wait_until([&] { return window.is_loaded() && paints && paints->count > 0; }));
    // What the last joins asked to be repainted is painted now.
    QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
    EXPECT_EQ(paints->count, 1);
}

// A window closed halfway through its load builds nothing further: no page, no
// consent dialog; and it goes without fault.
TEST_F(MainWindowTest, AWindowClosedMidLoadStopsLoading) {
    auto window = std::make_unique<Vantrelle>(false, std::nullopt, setup());
    QSignalSpy loaded(window.get(), &Vantrelle::heavy_components_loaded);
    int pages_at_close = -1;
    OnFirstPage hook(window->stack, [&] {
        QTimer::singleShot(0, window.get(), [&] {
            pages_at_close = window->stack->count();
            window->close();
        });
    });
    window->show();
    ASSERT_TRUE(wait_until([&] { return pages_at_close >= 0; }));
    // Turns already queued have had their chance by the time a later one runs.
    bool later_turn = false;
    QTimer::singleShot(0, [&] { QTimer::singleShot(0, [&] { later_turn = true; }); });
    ASSERT_TRUE(wait_until([&] { return later_turn; }));
    pump_for(100);
    EXPECT_EQ(window->stack->count(), pages_at_close);
    EXPECT_FALSE(window->is_loaded());
    EXPECT_EQ(loaded.count(), 0);
    EXPECT_EQ(window->telemetry_dialog(), nullptr);
    window.reset();
    EXPECT_EQ(running_worker_threads(), 0);
}

// A tray action that comes before the pages exist, or while they are being
// built, lands on its page once the load ends.
TEST_F(MainWindowTest, ATrayActionDuringTheLoadLandsWhenItEnds) {
    struct Case {
        bool before_the_store_opens;
        int action;
        int slot;
    };
    for (const Case c : {Case{true, IpcProtocol::TRAY_ACTION_SETTINGS, AppPages::SETTINGS},
                         Case{false, IpcProtocol::TRAY_ACTION_BACKUP, AppPages::BACKUP}}) {
        test::TempDir own;
        ShellSetup s = setup();
        s.store.db_path = own / "system.bin";
        Vantrelle window(false, std::nullopt, s);
        OnFirstPage hook(window.stack, [&] {
            if (!c.before_the_store_opens) QTimer::singleShot(0, &window, [&] { window.handle_tray_action(c.action); });
        });
        window.show();
        if (c.before_the_store_opens) window.handle_tray_action(c.action);
        EXPECT_TRUE(wait_until([&] { return window.is_loaded() && window.stack->currentIndex() == c.slot; }));
        EXPECT_EQ(window.stack->currentIndex(), c.slot) << c.action;
        EXPECT_EQ(window.sidebar->currentRow(), c.slot) << c.action;
    }
}

// Uses the window's store until it is asked to stop, then writes one last row.
class StoreUser : public Worker {
public:
    explicit StoreUser(Database* store) : store_(store) {}
    std::atomic<bool> started{false};

protected:
    void work() override {
        started = true;
        while (!stop_requested()) QThread::msleep(5);
        QThread::msleep(100);  // the owner must wait out a slow last step
        store_->log_system_event("last write of a page's worker", "INFO", "test");
        store_->close();
    }

private:
    Database* store_;
};

TEST_F(MainWindowTest, ClosingWaitsForEveryPagesWorkerBeforeTheStoreGoes) {
    auto window = make();
    // Held by something that outlives the window, so only the window's own stop can end it in time.
    WorkerThread owner;
    auto* user = new StoreUser(window->database);
    owner.start(user, "PageWorker");
    ASSERT_TRUE(wait_until([&] { return user->started.load(); }));
    window.reset();

    EXPECT_EQ(running_worker_threads(), 0);
    Database reopened(setup().store);
    bool written = false;
    for (const auto& row : reopened.fetch_pending_logs({"error_message"}, "system_logs"))
        written |= sql_text(row["error_message"]).value_or("") == "last write of a page's worker";
    EXPECT_TRUE(written);
}

}  // namespace
}  // namespace quorvane
