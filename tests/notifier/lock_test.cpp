// The one-per-user lock and the launch token, on the real program.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "notifier_fixture.h"
#include "platform/process_lock.h"

using namespace quorvane;
using namespace quorvane::test;
using Outcome = platform::ProcessLockFile::Outcome;
namespace fs = std::filesystem;

namespace {

class NotifierLock : public NotifierFixture {
protected:
    // Runs a notifier to its tray and ends it; false when it never came up.
    void run_and_exit(const std::string& label) {
        const int pid = start_notifier();
        ASSERT_FALSE(wait_tray_up().is_null()) << label;
        EXPECT_EQ(read_file(lock_path()), std::to_string(pid)) << label;
        ASSERT_TRUE(post_to_tray(IpcProtocol::WM_EXIT_TRAY_APP)) << label;
        EXPECT_EQ(wait_exit(pid), 0) << label;
        EXPECT_FALSE(fs::exists(lock_path())) << label;
        fs::remove(record_path());
    }
};

TEST_F(NotifierLock, AnyLockNoRunningNotifierHoldsIsTakenOver) {
    // A dead id, an id now taken by another running program, and unreadable texts.
    const int other_program = start("/bin/sleep", {"30"});
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"none", std::nullopt},
        {"dead pid", "2147480000"},
        {"reused pid", std::to_string(other_program)},
        {"own test pid", " " + std::to_string(::getpid()) + "\n"},
        {"blank", ""},
        {"zero", "0"},
        {"negative", "-12"},
        {"letters", "notifier"},
    };
    for (const auto& [label, content] : cases) {
        if (content) write_file(lock_path(), *content);
        run_and_exit(label);
    }
}

TEST_F(NotifierLock, ARunningNotifierKeepsTheSecondAwayAndItsLock) {
    const int first = start_notifier();
    wait_tray_up();
    const int second = start_notifier("a-second-token");
    EXPECT_EQ(wait_exit(second), 0);
    EXPECT_EQ(read_file(lock_path()), std::to_string(first));
    EXPECT_EQ(platform::window_process_id(tray_window()), first);
    ASSERT_TRUE(post_to_tray(IpcProtocol::WM_EXIT_TRAY_APP));
    EXPECT_EQ(wait_exit(first), 0);
}

TEST_F(NotifierLock, ALockThatCannotBeReplacedEndsQuietlyAndStays) {
    fs::create_directories(lock_path() / "inside");
    const int pid = start_notifier();
    EXPECT_EQ(wait_exit(pid), 0);
    EXPECT_TRUE(fs::is_directory(lock_path() / "inside"));
    EXPECT_FALSE(tray_window());
    EXPECT_FALSE(fs::exists(record_path()));
}

TEST_F(NotifierLock, ARefusedTokenTouchesNoLockButLeavesTheDaysLog) {
    write_file(lock_path(), "2147480000");
    for (const char* token : {"", "wrong"}) {
        write_file(token_path(), "the-right-token");
        auto e = env();
        e["QRVN_LAUNCH_TOKEN"] = token;
        const int pid = start(install_dir / "notifier", {}, e);
        EXPECT_EQ(wait_exit(pid), 0) << token;
        EXPECT_FALSE(fs::exists(token_path())) << token;
        EXPECT_EQ(read_file(lock_path()), "2147480000") << token;
    }
    EXPECT_FALSE(fs::is_empty(app_path() / "logs"));
    EXPECT_FALSE(fs::exists(record_path()));
}

TEST(ProcessLockFile, OneHolderAtATimeAndReleaseRemovesOnlyItsOwnFile) {
    TempDir dir;
    const fs::path path = dir / "app.lock";
    platform::ProcessLockFile first(path), second(path);
    ASSERT_EQ(first.acquire(), Outcome::Held);
    EXPECT_EQ(second.acquire(), Outcome::HeldByOther);
    EXPECT_EQ(read_file(path), std::to_string(::getpid()));

    // Someone replaced the file: our release leaves the newcomer's file alone.
    fs::remove(path);
    write_file(path, "4242");
    first.release();
    EXPECT_EQ(read_file(path), "4242");
    first.release();

    // Free again, the second takes it; its release deletes it.
    ASSERT_EQ(second.acquire(), Outcome::Held);
    second.release();
    EXPECT_FALSE(fs::exists(path));

    // A link is not followed: it is replaced by a lock file of our own.
    write_file(dir / "target", "keep");
    fs::create_symlink(dir / "target", path);
    platform::ProcessLockFile third(path);
    ASSERT_EQ(third.acquire(), Outcome::Held);
    EXPECT_FALSE(fs::is_symlink(path));
    EXPECT_EQ(read_file(dir / "target"), "keep");
}

}  // namespace
