// The crash reporter's window on the offscreen platform, its upload running
// against the real store and the reference backend.

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>

#include <chrono>

#include "app/window_fixture.h"
#include "crash_reporter/mirkwell_app.h"
#include "report_fixture.h"

namespace quorvane::test {
namespace {

std::string text_of(const QLabel* label) { return label->text().toStdString(); }

// ReportFixture is a base class, so the store and backend are ready before this constructor's body
// runs. A window opened in a test body is a local and is destroyed before them.
class MirkwellWindow : public ::testing::Test, public ReportFixture {
protected:
    // Qt needs its application object before the first widget is built, so no test may create a
    // window ahead of this.
    MirkwellWindow() { qt_app(); }

    // Opens the window on the fixture's own database, backend and log folder. `allowed` is the
    // consent: with true the start timer is armed, with false no upload may start. The caller owns
    // the window.
    std::unique_ptr<MirkwellApp> open(bool allowed) {
        auto window = std::make_unique<MirkwellApp>(
            allowed, CrashReportTarget{db_path(), backend.client_base(), backend.ca_bundle(), logs()});
        window->show();
        return window;
    }
    static std::pair<std::string, std::string> texts(const MirkwellApp& w) {
        return {text_of(w.status_label), text_of(w.sub_status_label)};
    }
    // The upload has reached the backend and waits there.
    bool upload_waiting() {
        // Polls the backend's request list, so it turns true once a request is recorded there,
        // whatever becomes of its answer.
        return wait_until([&] { return upload_attempts() > 0; }, 10000);
    }
};

TEST_F(MirkwellWindow, WithoutConsentOnlyTheBannerAndCloseAndNoUploadEver) {
    store->log_crash_event("crash");
    auto window = open(false);
    EXPECT_EQ(window->width(), 450);
    EXPECT_GE(window->height(), 200);
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "fixed";
    EXPECT_EQ(window->windowTitle(), "Quorvane - Crash Reporter");
    // Qt::Window is masked out because it only marks a top-level window. The rest must match
    // exactly, so an added close, minimize or maximize hint fails the test.
    EXPECT_EQ(window->windowFlags() & ~Qt::Window,
              Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowSystemMenuHint);
    EXPECT_EQ(window->findChild<QWidget*>("TelemetrySection"), nullptr);
    EXPECT_EQ(window->findChild<QPushButton*>("CancelBtn"), nullptr);
    EXPECT_EQ(window->findChild<QLabel*>("ErrorTitle")->text(), "Unexpected Application Error");
    EXPECT_FALSE(window->auto_start_timer->isActive());
    pump_for(2000);  // past the 1.5 s at which an automatic upload starts: none must
    EXPECT_EQ(upload_attempts(), 0u);
    EXPECT_TRUE(window->isVisible());
    // Row 1 is the crash logged above, the first in a fresh store; it must still be pending.
    EXPECT_EQ(unsent(TABLE_CRASH_LOGS), (std::vector<std::int64_t>{1}));
}

TEST_F(MirkwellWindow, ASentReportShowsItsTextsAndTheWindowClosesItself) {
    store->log_crash_event("crash");
    write_file(logs() / "app_2026-12-31.log", "line\n");
    auto window = open(true);
    EXPECT_EQ(window->width(), 450);
    EXPECT_GE(window->height(), 300);
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "fixed";
    // Read before any events are pumped, so the start timer cannot have fired and this is the
    // initial text.
    EXPECT_EQ(texts(*window).first, "Collecting Diagnostics Data...");
    ASSERT_TRUE(window->auto_start_timer->isActive());
    EXPECT_TRUE(window->auto_start_timer->isSingleShot());
    EXPECT_EQ(window->auto_start_timer->interval(), 1500);

    // The 15 s cover the 1.5 s start delay as well as the run itself.
    ASSERT_TRUE(wait_until([&] { return texts(*window).first == "Crash Report Submitted"; }, 15000))
        << texts(*window).first << " / " << texts(*window).second;
    EXPECT_EQ(texts(*window).second, "The diagnostic information was sent successfully.");
    EXPECT_EQ(window->progress_bar->value(), 100);
    EXPECT_FALSE(window->cancel_btn->isEnabled());
    EXPECT_EQ(stored_reports().size(), 1u);
    EXPECT_TRUE(unsent(TABLE_CRASH_LOGS).empty());
    // Still visible at the moment of success, so the user can read the result before the window
    // goes.
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(wait_until([&] { return !window->isVisible(); }, 4000)) << "closed 1800 ms after success";
    EXPECT_TRUE(wait_until([&] { return !window->worker_thread.is_running(); }, 2000)) << "the run's thread ended";
}

TEST_F(MirkwellWindow, OutcomesReachTheStatusLines) {
    const struct {
        const char* name;
        bool rows;
        // A null value means that no fault is armed for the case.
        nlohmann::json fault;
        std::string main, sub;
        int bar;
        bool closes;
    } cases[] = {
        {"nothing to send", false, nullptr, "Nothing to send", "There is no diagnostic data to send.", 100, true},
        {"upload answered 500",
         true,
         {{"path", "/api/client/crash-reports"}, {"status", 500}},
         "Report could not be sent",
         "HTTP 500",
         0,
         false},
        {"server not reachable",
         true,
         {{"path", "/api/health"}, {"status", 500}, {"count", 3}},
         "Report could not be sent",
         "Reporting server is not reachable.",
         0,
         false},
    };
    // Without logs and with an empty store, the first case has nothing to send. It must stay
    // first, because the later cases add rows that remain pending.
    std::filesystem::remove_all(logs());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend.reset();
        if (c.rows) store->log_crash_event("crash");
        if (!c.fault.is_null()) backend.arm_fault(c.fault);
        auto window = open(true);
        ASSERT_TRUE(wait_until([&] { return texts(*window).first == c.main; }, 15000)) << texts(*window).first;
        EXPECT_EQ(texts(*window).second, c.sub);
        EXPECT_EQ(window->progress_bar->value(), c.bar);
        EXPECT_FALSE(window->cancel_btn->isEnabled());
        // One wait serves both outcomes: a closing window must vanish within 2.5 s, and a failed
        // one must stay visible for all of that time so its error can be read.
        EXPECT_EQ(wait_until([&] { return !window->isVisible(); }, 2500), c.closes);
    }
    EXPECT_TRUE(stored_reports().empty());
    // The second and third case log one row each and neither is marked as sent, so 1 + 1 = 2
    // remain.
    EXPECT_EQ(unsent(TABLE_CRASH_LOGS).size(), 2u);
}

TEST_F(MirkwellWindow, CancelBeforeTheStartMakesNoWorker) {
    store->log_crash_event("crash");
    auto window = open(true);
    // No events are processed between open() and this click, so the start timer cannot have fired
    // first.
    window->cancel_btn->click();
    EXPECT_EQ(texts(*window),
              std::make_pair(std::string("Report canceled"), std::string("No diagnostic data was sent.")));
    EXPECT_EQ(window->progress_bar->value(), 0);
    EXPECT_FALSE(window->cancel_btn->isEnabled());
    pump_for(2000);  // past the 1.5 s at which the upload would have started: it must not
    EXPECT_TRUE(window->worker.isNull());
    EXPECT_EQ(upload_attempts(), 0u);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MirkwellWindow, CancelAndCloseDuringASlowUploadEndPromptlyAndMarkNothing) {
    store->log_crash_event("crash");
    // Both ways of stopping go through the same steps. The single row logged above serves both
    // rounds, which works only because a stopped upload leaves it pending.
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "close" : "cancel");
        // The second round needs a fresh request list; with the first round's upload still in it,
        // upload_waiting() would be true at once.
        backend.reset();
        // The answer is held back for 60 s, far beyond the 5 s allowed below. Ending in time
        // therefore proves that the stop breaks off the request and does not wait for the answer.
        backend.arm_fault({{"path", "/api/client/crash-reports"}, {"mode", "delay"}, {"delay_ms", 60000}});
        auto window = open(true);
        // Makes sure the click meets a request in flight; an earlier click would only test the
        // cancel before the start.
        ASSERT_TRUE(upload_waiting());
        ASSERT_FALSE(window->worker.isNull());
        // click() runs the handler before it returns, so the measured time includes its wait for
        // the worker thread.
        const auto asked = std::chrono::steady_clock::now();
        if (close) {
            window->close_btn->click();
        } else {
            window->cancel_btn->click();
        }
        EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(5));
        if (close) {
            EXPECT_FALSE(window->isVisible());
        } else {
            pump_for(300);  // texts the run queued before it stopped do not come back
            EXPECT_EQ(texts(*window),
                      std::make_pair(std::string("Report canceled"), std::string("No diagnostic data was sent.")));
            EXPECT_EQ(window->progress_bar->value(), 0);
            EXPECT_TRUE(window->isVisible());
        }
        EXPECT_FALSE(window->worker_thread.is_running()) << "the stop waited for the thread";
        EXPECT_EQ(unsent(TABLE_CRASH_LOGS), (std::vector<std::int64_t>{1}));
    }
    EXPECT_TRUE(stored_reports().empty());
}

}  // namespace
}  // namespace quorvane::test
