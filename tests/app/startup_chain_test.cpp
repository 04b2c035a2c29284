// The window's start-up chain against the real reference backend.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include "app/main_window.h"
#include "base/app_state.h"
#include "core/database/database.h"
#include "support/backend_fixture.h"
#include "support/temp_dir.h"
#include "ui/busy_overlay.h"
#include "ui/message_box.h"
#include "window_fixture.h"

namespace quorvane {
namespace {

struct Event {
    std::string message, level, context;
    bool operator==(const Event&) const = default;
};

class StartupChain : public ::testing::Test {
protected:
    void SetUp() override {
        // Every message box that comes up is noted and closed with OK.
        connect_timer = new QTimer;
        QObject::connect(connect_timer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<AppMessageBox*>(w);
                if (!box || !box->isVisible()) continue;
                boxes.push_back({box->title_label()->text().toStdString(), box->parentWidget() == nullptr});
                box->ok_button()->click();
            }
        });
        connect_timer->start(20);
    }
    void TearDown() override { delete connect_timer; }

    ShellSetup setup(const std::string& api_base) const {
        ShellSetup s;
        s.store.db_path = dir / "system.bin";
        s.api_base = api_base;
        s.ca_bundle = backend.ca_bundle();
        return s;
    }
    // Starts a window as the entry does and runs the application's own loop until the
    // chain ends: a failed start ends that loop with its exit code, as in the program.
    std::unique_ptr<Vantrelle> run_chain(const std::string& api_base, std::optional<int> action) {
        auto window = std::make_unique<Vantrelle>(false, action, setup(api_base));
        failed = std::make_unique<QSignalSpy>(window.get(), &Vantrelle::startup_failed);
        window->show();
        window->run_startup_checks();
        EXPECT_TRUE(window->busy_overlay->isVisible());
        QTimer loaded;
        QObject::connect(&loaded, &QTimer::timeout, [&] {
            if (window->is_loaded() && !window->pending_action && !window->startup_chain_running())
                QApplication::exit(0);
        });
        loaded.start(20);
        QTimer give_up;
        give_up.setSingleShot(true);
        QObject::connect(&give_up, &QTimer::timeout, [] { QApplication::exit(TIMED_OUT); });
        give_up.start(20000);
        exit_code = QApplication::exec();
        EXPECT_NE(exit_code, TIMED_OUT) << "the start-up chain did not end";
        test::wait_until([&] { return !window->startup_chain_running(); }, 20000);
        return window;
    }
    static constexpr int TIMED_OUT = -100;
    std::vector<Event> warnings(Vantrelle& window) {
        std::vector<Event> events;
        for (const auto& row :
             window.database->fetch_pending_logs({"error_message", "log_level", "context"}, "system_logs")) {
            Event e{sql_text(row["error_message"]).value_or(""), sql_text(row["log_level"]).value_or(""),
                    sql_text(row["context"]).value_or("")};
            if (e.level == "WARNING") events.push_back(e);
        }
        return events;
    }
    int enrolments() const {
        int n = 0;
        for (const auto& r : backend.requests()) n += r.dump().find("/add-machine") != std::string::npos;
        return n;
    }
    // The start ended with the storage error, non-zero, and enrolled nothing.
    void expect_storage_error_stop() {
        // Between the reachability answer and the registration step no worker
        // runs, so the chain may look finished before it has failed.
        ASSERT_TRUE(test::wait_until([&] { return failed->count() > 0; }, 20000));
        EXPECT_EQ(exit_code, Vantrelle::EXIT_STARTUP_FAILED);
        ASSERT_EQ(failed->count(), 1);
        EXPECT_EQ(failed->at(0).at(0).toInt(), Vantrelle::EXIT_STARTUP_FAILED);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].first, "Storage error");
        EXPECT_EQ(enrolments(), 0);
    }

    QApplication& app = test::qt_app();
    test::TempDir dir;
    test::BackendProcess backend;
    QTimer* connect_timer = nullptr;
    std::unique_ptr<QSignalSpy> failed;
    int exit_code = 0;
    std::vector<std::pair<std::string, bool>> boxes;  // title, without parent
};

TEST_F(StartupChain, BackendUpEnrolsThenRunsThePendingActionOnce) {
    auto window = run_chain(backend.client_base(), 2);
    EXPECT_EQ(exit_code, 0);
    EXPECT_EQ(failed->count(), 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(window->busy_overlay->isVisible());
    EXPECT_TRUE(window->database->fetch_key_id().has_value());
    EXPECT_EQ(window->stack->currentIndex(), AppPages::BACKUP);
    EXPECT_FALSE(window->pending_action.has_value());
    EXPECT_EQ(enrolments(), 1);
}

TEST_F(StartupChain, StoredKeyIdSkipsEnrolment) {
    {
        Database store(setup("").store);
        ASSERT_TRUE(store.save_key_id("machine-7"));
    }
    auto window = run_chain(backend.client_base(), 6);
    EXPECT_EQ(failed->count(), 0);
    EXPECT_EQ(enrolments(), 0);
    EXPECT_EQ(window->stack->currentIndex(), AppPages::SCAN);
}

TEST_F(StartupChain, BackendDownShowsNoInternetAndQuitsNonZero) {
    const std::string base = backend.client_base();
    backend.stop();
    auto window = run_chain(base, 4);
    EXPECT_EQ(exit_code, Vantrelle::EXIT_STARTUP_FAILED);
    ASSERT_EQ(failed->count(), 1);
    EXPECT_EQ(failed->at(0).at(0).toInt(), Vantrelle::EXIT_STARTUP_FAILED);
    EXPECT_NE(Vantrelle::EXIT_STARTUP_FAILED, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], (std::pair<std::string, bool>{"No Internet connection", true}));
    EXPECT_EQ(warnings(*window),
              (std::vector<Event>{{"API server unreachable.", "WARNING", "Startup Network Validation"}}));
    EXPECT_FALSE(window->busy_overlay->isVisible());
    EXPECT_NE(window->stack->currentIndex(), AppPages::SETTINGS);  // the pending action did not run
    EXPECT_FALSE(window->database->fetch_key_id().has_value());
}

TEST_F(StartupChain, RefusedEnrolmentShowsRegistrationFailed) {
    backend.arm_fault({{"path", "/api/client/add-machine"}, {"status", 403}, {"body", R"({"error": "refused"})"}});
    auto window = run_chain(backend.client_base(), 4);
    EXPECT_EQ(exit_code, Vantrelle::EXIT_STARTUP_FAILED);
    ASSERT_EQ(failed->count(), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, "Registration failed");
    EXPECT_EQ(warnings(*window),
              (std::vector<Event>{{"Machine registration failed.", "WARNING", "Startup Registration"}}));
    EXPECT_FALSE(window->database->fetch_key_id().has_value());
    EXPECT_NE(window->stack->currentIndex(), AppPages::SETTINGS);
}

// A store that could not be opened runs in memory: the program works for the
// session (and enrols for it alone), says once that nothing is kept, and
// leaves the file as it was.
TEST_F(StartupChain, StoreInFallbackWarnsOnceAndTheSessionStillWorks) {
    std::filesystem::create_directory(dir / "system.bin");
    auto window = run_chain(backend.client_base(), 4);
    ASSERT_TRUE(window->database->is_fallback_mode());
    EXPECT_EQ(failed->count(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, "Storage error");
    EXPECT_EQ(enrolments(), 1);
    EXPECT_TRUE(window->database->fetch_key_id().has_value());
    EXPECT_EQ(window->stack->currentIndex(), AppPages::SETTINGS);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "system.bin"));
    // A second pass through the chain says nothing more within the time a box would take to come.
    window->start_registration_check();
    test::pump_for(200);
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(StartupChain, AKeyIdRowThatCannotBeReadShowsAStorageErrorAndEnrolsNothing) {
    {
        // The key table turns into a view of a table that is gone: every read of it fails.
        Database store(setup(backend.client_base()).store);
        store.connection().exec("DROP TABLE security_keys;");
        store.connection().exec("CREATE VIEW security_keys AS SELECT key_name, key_data FROM gone;");
        store.close();
    }
    auto window = run_chain(backend.client_base(), std::nullopt);
    ASSERT_FALSE(window->database->is_fallback_mode());
    expect_storage_error_stop();
}

}  // namespace
}  // namespace quorvane
