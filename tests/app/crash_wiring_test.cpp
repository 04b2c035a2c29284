// The program's wiring of unhandled errors to the crash hook: errors that
// escape an event handler, errors nothing catches, and the window the hook
// is given before, while and after the main window exists.

#include <gtest/gtest.h>

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <QCoreApplication>
#include <QEvent>

#include <stdexcept>
#include <thread>

#include "app/application.h"
#include "app/main_window.h"
#include "core/database/database.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "window_fixture.h"

namespace quorvane {
namespace {

// Throws for QEvent::User only; other events take the normal QObject path.
class Thrower : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) throw std::runtime_error("thrown in an event handler");
        return QObject::event(e);
    }
};

std::int64_t crash_rows(Database& db) {
    return std::get<std::int64_t>(db.connection().query("SELECT count(*) FROM " + TABLE_CRASH_LOGS)[0][0]);
}

class CrashWiring : public ::testing::Test {
protected:
    // Both tests need the application object and the handler in place before anything is thrown.
    void SetUp() override {
        test::qt_app();
        install_uncaught_exception_handler();
    }
    // The provider and the reporter outlive a test, and a provider may hold a reference to a
    // test's local variable, so both are cleared here.
    void TearDown() override {
        set_main_window_provider(nullptr);
        QuorvaneApplication::set_error_reporter(nullptr);
    }
    test::TempDir dir;
};

TEST_F(CrashWiring, AnErrorFromAnEventHandlerReachesTheHookAndTheLoopGoesOn) {
    Vantrelle* window = nullptr;
    // Captures the pointer by reference, so assigning window later changes what the hook is given
    // without registering again.
    set_main_window_provider([&window] { return window; });
    for (const bool window_exists : {false, true}) {
        SCOPED_TRACE(window_exists ? "with the window" : "before the window");
        std::unique_ptr<Vantrelle> made;
        if (window_exists) {
            ShellSetup setup;
            setup.store.db_path = dir / "system.bin";
            setup.api_base = "https://127.0.0.1:9";
            made = std::make_unique<Vantrelle>(false, std::nullopt, setup);
            ASSERT_TRUE(test::wait_until([&] { return made->is_loaded(); }));
            window = made.get();
        }
        // Counted before the throw, since only the difference matters: one error must add exactly
        // one row.
        const std::int64_t rows_before = window ? crash_rows(*window->database) : 0;
        test::LogCapture log;
        Thrower thrower;
        QEvent event(QEvent::User);
        // sendEvent runs the handler inside this call, so the exception is thrown and dealt with
        // here. Reaching the next line shows that it did not escape to the caller.
        QCoreApplication::sendEvent(&thrower, &event);
        EXPECT_TRUE(log.contains("Global Uncaught Exception Intercepted:")) << log.text();
        EXPECT_TRUE(log.contains("thrown in an event handler")) << log.text();
        // No window is no failed write; with one, the row is written.
        EXPECT_FALSE(log.contains("Could not log global crash to DB")) << log.text();
        if (window) {
            EXPECT_EQ(crash_rows(*window->database), rows_before + 1);
        }
        // Cleared while made is still alive, since made is destroyed at the end of this pass; the
        // provider therefore never returns a destroyed window.
        window = nullptr;  // the window goes
    }
}

TEST_F(CrashWiring, AnErrorNothingCatchesIsReportedBeforeTheProcessEnds) {
    // In this style the child process runs the test binary again up to the death statement,
    // instead of continuing from a fork, which suits a statement that starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in the child, so its logger and provider do not affect this process.
    // Death tests match against standard error, which is why the logger is pointed there. An
    // exception that leaves a thread's function calls std::terminate, so the join never completes.
    // The pattern lets any lines stand between the heading and the error's type and message.
    EXPECT_DEATH(
        {
            spdlog::set_default_logger(spdlog::stderr_logger_st("crash-death"));
            set_main_window_provider([] { return static_cast<Vantrelle*>(nullptr); });
            install_uncaught_exception_handler();
            std::thread([] { throw std::logic_error("escaped a worker thread"); }).join();
        },
        "Global Uncaught Exception Intercepted:(.|\n)*std::logic_error: escaped a worker thread");
}

}  // namespace
}  // namespace quorvane
