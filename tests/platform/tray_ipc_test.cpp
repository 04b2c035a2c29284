#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "base/ipc_protocol.h"
#include "platform/tray_ipc.h"
#include "support/child_process.h"
#include "support/log_capture.h"
#include "support/peer_log.h"
#include "support/temp_dir.h"

using namespace quorvane;
using namespace quorvane::test;
namespace fs = std::filesystem;

namespace {

// An installation folder holding a copy of the peer program as the main program.
class TrayIpc : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QRVN_RUNTIME_DIR", (dir / "run").c_str(), 1);
        ::setenv("QRVN_PEER_OUT", out.c_str(), 1);
        fs::create_directories(app_dir);
        fs::copy_file(helper_path("window_peer"), app_dir / "Quorvane");
    }
    void TearDown() override {
        ::unsetenv("QRVN_RUNTIME_DIR");
        ::unsetenv("QRVN_PEER_OUT");
    }
    // Starts `program` serving a main window; returns its pid once it is up.
    int serve_main_window(const fs::path& program, int count) {
        const int pid = start_child({program.string(), "serve", "Qt", "Quorvane", std::to_string(count)});
        EXPECT_TRUE(wait_for_text(out, "ready " + std::to_string(pid)));
        return pid;
    }
    TempDir dir;
    fs::path out = dir / "peer.log";
    fs::path app_dir = dir / "Program Files" / "Quorvane";
};

std::string msg(std::uint32_t n, std::uint64_t wparam) {
    return "msg " + std::to_string(n) + " " + std::to_string(wparam) + " 0 ";
}

}  // namespace

TEST_F(TrayIpc, RunningTrustedMainProgramIsRaisedAndGetsTheAction) {
    const int pid = serve_main_window(app_dir / "Quorvane", 3);
    launch_main_app("--backup", IpcProtocol::TRAY_ACTION_BACKUP, app_dir.string());
    EXPECT_EQ(wait_child(pid), 0);
    const std::string log = read_file(out);
    EXPECT_NE(log.find(msg(0x18, 9)), std::string::npos) << log;
    EXPECT_NE(log.find(msg(0x06, 1)), std::string::npos) << log;
    EXPECT_NE(log.find(msg(IpcProtocol::WM_OPEN_PAGE, 2)), std::string::npos) << log;
    EXPECT_EQ(log.find("started"), std::string::npos) << log;
}

TEST_F(TrayIpc, LeftClickOnlyRaisesTheRunningWindow) {
    const int pid = serve_main_window(app_dir / "Quorvane", 2);
    launch_main_app("", std::nullopt, app_dir.string() + "/");
    EXPECT_EQ(wait_child(pid), 0);
    const std::string log = read_file(out);
    EXPECT_NE(log.find(msg(0x18, 9)), std::string::npos) << log;
    EXPECT_EQ(log.find("msg 1027"), std::string::npos) << log;
}

TEST_F(TrayIpc, NoMainProgramStartsItWithTheFlag) {
    launch_main_app("--backup", IpcProtocol::TRAY_ACTION_BACKUP, app_dir.string());
    EXPECT_TRUE(wait_for_text(out, "started --backup\n"));
    fs::remove(out);
    launch_main_app("", std::nullopt, app_dir.string());
    EXPECT_TRUE(wait_for_text(out, "started\n"));
}

TEST_F(TrayIpc, WindowOfAnotherProgramIsRefusedAndANewMainProgramStarted) {
    LogCapture log;
    const int pid = serve_main_window(helper_path("window_peer"), 1);  // right title, wrong folder and name
    launch_main_app("--settings", IpcProtocol::TRAY_ACTION_SETTINGS, app_dir.string());
    EXPECT_TRUE(wait_for_text(out, "started --settings\n"));
    EXPECT_EQ(
        log.count("[warning] IPC: found a window matching 'Quorvane' but its owning process did not match "
                  "expected executable 'Quorvane.exe' - refusing to treat it as trusted (possible window spoofing)."),
        1)
        << log.text();
    EXPECT_EQ(read_file(out).find("msg 1027"), std::string::npos);
    ::kill(pid, SIGTERM);
    wait_child(pid);
}

TEST_F(TrayIpc, OwnerCheckComparesNameIgnoringCaseAndFolderExactly) {
    fs::copy_file(helper_path("window_peer"), app_dir / "QUORVANE");
    const fs::path sibling = dir / "Program Files" / "QuorvaneOld";
    fs::create_directories(sibling);
    fs::copy_file(helper_path("window_peer"), sibling / "Quorvane");
    fs::path deep = dir.path();
    while (deep.string().size() < 270) deep /= "a-rather-long-folder-name";
    fs::create_directories(deep);
    fs::copy_file(helper_path("window_peer"), deep / "Quorvane");

    struct Case {
        fs::path program;
        std::optional<std::string> folder;
        bool trusted;
    };
    const std::vector<Case> cases = {
        {app_dir / "QUORVANE", app_dir.string(), true},
        {app_dir / "Quorvane", std::nullopt, true},
        {sibling / "Quorvane", app_dir.string(), false},  // folder name merely begins the same
        {sibling / "Quorvane", (dir / "Program Files").string(), true},
        {deep / "Quorvane", std::nullopt, false},  // image path too long for the query
    };
    for (const auto& c : cases) {
        fs::remove(out);
        const int pid = serve_main_window(c.program, 1);
        const auto hwnd = configure_ipc_argtypes().FindWindowW(std::nullopt, IpcProtocol::MAIN_WINDOW_TITLE);
        EXPECT_EQ(verify_window_owner(hwnd, IpcProtocol::EXPECTED_MAIN_EXE, c.folder), c.trusted) << c.program;
        EXPECT_FALSE(verify_window_owner(hwnd, "Mirkwell.exe", std::nullopt));
        configure_ipc_argtypes().PostMessageW(hwnd, IpcProtocol::WM_QUIT_MAIN_APP, 0, 0);
        wait_child(pid);
    }
    EXPECT_FALSE(verify_window_owner(WindowHandle{}, IpcProtocol::EXPECTED_MAIN_EXE));
}

TEST_F(TrayIpc, WithoutAppDirFailsBeforeAnyLookup) {
    try {
        launch_main_app("--backup", 2, std::nullopt);
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "launch_main_app requires app_dir");
    }
    EXPECT_FALSE(fs::exists(dir / "run"));
}

TEST_F(TrayIpc, StartFailureIsLoggedNotThrown) {
    LogCapture log;
    launch_main_app("--backup", 2, (dir / "nowhere").string());
    EXPECT_EQ(log.count("[error] Failed to launch main app: "), 1) << log.text();
}

TEST(Win32Records, HaveTheWindowsLayout) {
    EXPECT_EQ(offsetof(win32::NOTIFYICONDATAW, szTip), 40u);
    EXPECT_EQ(offsetof(win32::NOTIFYICONDATAW, guidItem), 952u);
    EXPECT_EQ(offsetof(win32::DRAWITEMSTRUCT, rcItem), 40u);
    EXPECT_EQ(IpcProtocol::WM_EXIT_TRAY_APP, 1029u);
    EXPECT_EQ(IpcProtocol::EXPECTED_TRAY_EXE, "notifier.exe");
}
