// A second start of the real program while a first instance holds the lock.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <poll.h>
#include <thread>

#include "app/entry.h"
#include "base/ipc_protocol.h"
#include "installation.h"
#include "platform/window_messages.h"

namespace quorvane::test {
namespace {

// Everything posted to the window within a short while after the sender ended.
std::vector<platform::ReceivedMessage> drain(platform::MessageWindow& window) {
    std::vector<platform::ReceivedMessage> messages;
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
        ::setenv("QRVN_RUNTIME_DIR", inst.runtime().c_str(), 1);
        ASSERT_TRUE(acquire_single_instance_lock());  // this process is the first instance
    }
    Installation inst;
};

TEST_F(SecondInstance, ForwardsEachFlagsActionAndExitsZero) {
    platform::MessageWindow first("QuorvaneMainWindow", IpcProtocol::MAIN_WINDOW_TITLE);
    struct Case {
        std::vector<std::string> args;
        std::optional<int> action;
    };
    for (const Case& c : {Case{{"--backup"}, 2}, Case{{"--check-updates"}, 3}, Case{{"--settings"}, 4},
                          Case{{"--scan-summary"}, 6}, Case{{"--backup", "--settings"}, 2},
                          Case{{"--auto-scan"}, std::nullopt}, Case{{}, std::nullopt}}) {
        const auto result = inst.run(c.args);
        EXPECT_EQ(result.exit_code, 0) << result.err;
        const auto messages = drain(first);
        std::vector<std::uint32_t> kinds;
        for (const auto& m : messages) kinds.push_back(m.message);
        std::vector<std::uint32_t> expected{platform::WM_SHOWWINDOW_REQUEST, platform::WM_ACTIVATE_REQUEST};
        if (c.action) expected.push_back(IpcProtocol::WM_OPEN_PAGE);
        ASSERT_EQ(kinds, expected) << (c.args.empty() ? "" : c.args[0]);
        EXPECT_EQ(messages[0].wparam, 9u);  // SW_RESTORE
        if (c.action) {
            EXPECT_EQ(messages[2].wparam, static_cast<std::uint64_t>(*c.action));
        }
    }
}

TEST_F(SecondInstance, WithoutAWindowToFindItWarnsAndStillExitsZero) {
    const auto result = inst.run({"--settings"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_NE(inst.log_text().find("[WARNING] Another instance is running (single-instance lock held) but its window "
                                   "could not be located via FindWindowW - nothing to forward the tray action to."),
              std::string::npos)
        << inst.log_text();
}


TEST(NotifierStart, OnlyWhenNoNotifierWindowExists) {
    Installation inst;
    ::setenv("QRVN_RUNTIME_DIR", inst.runtime().c_str(), 1);
    const auto token = inst.app_data() / "Halvenstrand" / "Quorvane" / ".lke_zdm";
    {
        platform::MessageWindow tray(IpcProtocol::TRAY_WINDOW_CLASS, "TrayNotifierHiddenWindow");
        EXPECT_EQ(inst.run({"--help"}).exit_code, 0);
        EXPECT_FALSE(std::filesystem::exists(token));
    }
    // The help switch ends the program after the notifier start.
    EXPECT_EQ(inst.run({"--help"}).exit_code, 0);
    EXPECT_TRUE(std::filesystem::exists(token));
}

}  // namespace
}  // namespace quorvane::test
