// The end of the desktop session (SIGTERM here) ends the real program as its
// window's Exit does: the store closed, the window's socket gone, the tray told.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "base/app_state.h"
#include "base/ipc_protocol.h"
#include "installation.h"
#include "platform/window_messages.h"
#include "support/backend_fixture.h"
#include "support/scoped_env.h"
#include "support/wait_for.h"

namespace quorvane::test {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The socket files of `pid`'s windows, found without cleaning any up.
std::vector<std::string> window_sockets_of(const fs::path& runtime, int pid) {
    std::vector<std::string> found;
    const std::string mark = "-" + std::to_string(pid) + "-";
    for (const auto& e : fs::directory_iterator(runtime)) {
        const std::string name = e.path().filename();
        if (name.ends_with(".sock") && name.find(mark) != std::string::npos) found.push_back(name);
    }
    return found;
}

TEST(SessionEnd, SigtermQuitsAsExitDoesAndLeavesNoStoreLogSocketOrToken) {
    Installation inst;
    BackendProcess backend;
    const ScopedEnv env("QRVN_RUNTIME_DIR", inst.runtime().string());
    // The tray program's window, so the program starts none and tells this one it quits.
    platform::MessageWindow tray(IpcProtocol::TRAY_WINDOW_CLASS, "TrayNotifierHiddenWindow");
    auto child_env = inst.env();
    child_env["QRVN_API_BASE"] = backend.server_base();
    child_env["QRVN_CA_BUNDLE"] = backend.ca_bundle();
    const int pid = start_child({inst.exe().string()}, child_env);
    struct Reaper {  // a failed step leaves no program running
        int pid;
        bool waited = false;
        ~Reaper() {
            if (!waited) {
                ::kill(pid, SIGKILL);
                wait_child(pid);
            }
        }
    } reaper{pid};

    const fs::path app_folder = inst.app_data() / "Halvenstrand" / "Quorvane";
    const fs::path wal = app_folder / "system.bin-wal";
    // Loaded, enrolled and idle: the store is open and the machine's key id stored.
    const auto enrolled = [&] {
        for (const auto& r : backend.requests())
            if (r["target"] == "/api/client/add-machine") return true;
        return false;
    };
    ASSERT_TRUE(wait_for([&] { return fs::exists(wal) && enrolled(); }, 60s)) << inst.log_text();
    ASSERT_EQ(window_sockets_of(inst.runtime(), pid).size(), 1u);

    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    reaper.waited = true;
    EXPECT_EQ(wait_child(pid), 0) << inst.log_text();

    EXPECT_FALSE(fs::exists(wal));
    EXPECT_FALSE(fs::exists(app_folder / "system.bin-shm"));
    EXPECT_TRUE(window_sockets_of(inst.runtime(), pid).empty());
    for (const std::string& token : {AppConstants::TRAY_APP_TOKEN, AppConstants::CRASH_APP_TOKEN})
        EXPECT_FALSE(fs::exists(app_folder / token)) << token;
    // Told as on Exit (exit_on_close is off by default: the tray stays).
    pollfd p{tray.fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 0), 1) << "the tray heard nothing";
    const auto message = tray.receive();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->message, static_cast<std::uint32_t>(IpcProtocol::WM_MAIN_APP_CLOSED));
    EXPECT_EQ(inst.log_text().find("[ERROR]"), std::string::npos) << inst.log_text();
}

}  // namespace
}  // namespace quorvane::test
