// A second start of the real program while a first instance holds the lock.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <poll.h>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/entry.h"
#include "base/ipc_protocol.h"
#include "installation.h"
#include "platform/window_messages.h"
#include "support/scoped_env.h"

namespace quorvane::test {
namespace {

// Everything posted to the window within a short while after the sender ended.
std::vector<platform::ReceivedMessage> drain(platform::MessageWindow& window) {
    std::vector<platform::ReceivedMessage> messages;
    // The loop ends after five empty waits of 50 ms, about 250 ms in all. A message does not reset
    // the count, and a failing poll counts as an empty wait too, so it cannot keep the loop going.
    for (int idle = 0; idle < 5;) {
        pollfd p{window.fd(), POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) {
            ++idle;
            continue;
        }
        while (auto m = window.receive()) messages.push_back(*m);
    }
    return messages;
}

class SecondInstance : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the lock is taken and before a test makes its window, so what this process
        // creates belongs to the installation's own runtime directory.
        env.set("QRVN_RUNTIME_DIR", inst.runtime().string());
        ASSERT_TRUE(acquire_single_instance_lock());  // this process is the first instance
    }
    Installation inst;
    test::ScopedEnv env;
};

// One window serves all the cases: each run of the program ends before drain() empties the window,
// so no case sees the messages of the one before.
TEST_F(SecondInstance, ForwardsEachFlagsActionAndExitsZero) {
    platform::MessageWindow first("QuorvaneMainWindow", IpcProtocol::MAIN_WINDOW_TITLE);
    struct Case {
        std::vector<std::string> args;
        std::optional<int> action;
    };
    // Backup and settings given together yield one action, 2. The automatic scan flag and an empty
    // command line only bring the window forward, with no page to open.
    for (const Case& c :
         {Case{{"--backup"}, 2}, Case{{"--check-updates"}, 3}, Case{{"--settings"}, 4}, Case{{"--scan-summary"}, 6},
          Case{{"--backup", "--settings"}, 2}, Case{{"--auto-scan"}, std::nullopt}, Case{{}, std::nullopt}}) {
        const auto result = inst.run(c.args);
        EXPECT_EQ(result.exit_code, 0) << result.err;
        const auto messages = drain(first);
        std::vector<std::uint32_t> kinds;
        for (const auto& m : messages) kinds.push_back(m.message);
        std::vector<std::uint32_t> expected{platform::WM_SHOWWINDOW_REQUEST, platform::WM_ACTIVATE_REQUEST};
        if (c.action) expected.push_back(IpcProtocol::WM_OPEN_PAGE);
        // Fatal on a mismatch, because the checks below index messages[0] and messages[2] and rely
        // on this count.
        ASSERT_EQ(kinds, expected) << (c.args.empty() ? "" : c.args[0]);
        EXPECT_EQ(messages[0].wparam, 9u);  // SW_RESTORE
        if (c.action) {
            EXPECT_EQ(messages[2].wparam, static_cast<std::uint64_t>(*c.action));
        }
    }
}

// The fixture holds the lock but no window is made here, so the second start knows of a first
// instance it cannot reach.
TEST_F(SecondInstance, WithoutAWindowToFindItWarnsAndStillExitsZero) {
    const auto result = inst.run({"--settings"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_NE(inst.log_text().find("[WARNING] Another instance is running (single-instance lock held) but its window "
                                   "could not be located via FindWindowW - nothing to forward the tray action to."),
              std::string::npos)
        << inst.log_text();
}

// The tray's record once it shows the icon and has its menu font; null after 10 s.
nlohmann::json wait_for_tray(const std::filesystem::path& record) {
    for (int i = 0; i < 1000; ++i) {
        // A record that does not parse yet, such as one half written, counts as not ready and is
        // read again 10 ms later.
        try {
            const auto r = nlohmann::json::parse(read_file(record));
            if (r["icon"].is_object() && r["live_fonts"] == 1) return r;
        } catch (...) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return nullptr;
}

TEST(NotifierStart, TheProgramStartsTheRealNotifierWithATokenOnlyWhenNoneRuns) {
    Installation inst;
    const test::ScopedEnv env("QRVN_RUNTIME_DIR", inst.runtime().string());
    const auto app_path = inst.app_data() / "Halvenstrand" / "Quorvane";
    const auto token = app_path / ".lke_zdm";
    const auto lock = app_path / "app.lock";
    {
        // This window passes for a running notifier. It goes at the end of the block, so the next
        // run finds none and starts the real one.
        platform::MessageWindow tray(IpcProtocol::TRAY_WINDOW_CLASS, "TrayNotifierHiddenWindow");
        EXPECT_EQ(inst.run({"--help"}).exit_code, 0);
        EXPECT_FALSE(std::filesystem::exists(token));
    }
    // The help switch ends the program after the notifier start.
    EXPECT_EQ(inst.run({"--help"}).exit_code, 0);
    const auto tray = wait_for_tray(inst.runtime() / "tray.json");
    ASSERT_FALSE(tray.is_null()) << inst.log_text();
    EXPECT_EQ(tray["icon"]["tip"], "Quorvane Notifier");
    EXPECT_FALSE(std::filesystem::exists(token));  // the notifier took its token
    // The lock file names the process that holds it. Finding the same pid after the next run shows
    // that the first notifier is still the holder.
    const std::string holder = read_file(lock);
    EXPECT_EQ(holder, std::to_string(tray["pid"].get<int>()));

    // While it runs, the program starts no second one.
    EXPECT_EQ(inst.run({"--help"}).exit_code, 0);
    EXPECT_FALSE(std::filesystem::exists(token));
    EXPECT_EQ(read_file(lock), holder);

    const auto window = platform::find_window(IpcProtocol::TRAY_WINDOW_CLASS, std::nullopt);
    // Nothing else here ends the notifier, which outlives the program that started it. The lock
    // file going away is the sign that it has quit.
    ASSERT_TRUE(platform::post_message(window, IpcProtocol::WM_EXIT_TRAY_APP, 0, 0));
    for (int i = 0; i < 1000 && std::filesystem::exists(lock); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(std::filesystem::exists(lock));
    ::unsetenv("QRVN_RUNTIME_DIR");
}

}  // namespace
}  // namespace quorvane::test
