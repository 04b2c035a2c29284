#pragma once
// A notifier installed in a folder of the test's own, started as a real
// process with a launch token, and watched through its recorded tray.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "base/ipc_protocol.h"
#include "platform/window_messages.h"
#include "support/child_process.h"
#include "support/peer_log.h"
#include "support/temp_dir.h"

namespace quorvane::test {

inline std::filesystem::path built_notifier() {
    return std::filesystem::path(QRVN_TEST_BIN_DIR).parent_path().parent_path() / "src" / "notifier" / "notifier";
}

class NotifierFixture : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        fs::create_directories(install_dir);
        fs::create_directories(app_path());
        fs::create_directories(root / "tmp");
        fs::create_directories(root / "run");
        fs::copy_file(built_notifier(), install_dir / "notifier");
        // The window-socket calls of this process look in the test's runtime folder.
        ::setenv("QRVN_RUNTIME_DIR", (root / "run").c_str(), 1);
    }
    void TearDown() override {
        for (int pid : started) {
            ::kill(pid, SIGKILL);
            wait_child(pid);
        }
        ::unsetenv("QRVN_RUNTIME_DIR");
    }

    std::filesystem::path app_path() const { return root / "AppData" / "Roaming" / "Halvenstrand" / "Quorvane"; }
    std::filesystem::path lock_path() const { return app_path() / "app.lock"; }
    std::filesystem::path token_path() const { return app_path() / ".lke_zdm"; }
    std::filesystem::path record_path() const { return root / "run" / "tray.json"; }
    std::filesystem::path peer_log() const { return root / "peer.log"; }
    std::map<std::string, std::string> env() const {
        return {{"APPDATA", (root / "AppData" / "Roaming").string()},
                {"QRVN_RUNTIME_DIR", (root / "run").string()},
                {"TEMP", (root / "tmp").string()},
                {"QRVN_PEER_OUT", peer_log().string()},
                {"QRVN_TRAY_RECORD", ""}};
    }

    // Starts the installed notifier the way the main program does: a fresh token
    // in the token file and in its environment. Returns its pid.
    int start_notifier(const std::string& token = "5d41402abc4b2a76b9719d911017c592") {
        write_file(token_path(), token);
        auto e = env();
        e["QRVN_LAUNCH_TOKEN"] = token;
        return start(install_dir / "notifier", {}, e);
    }
    int start(const std::filesystem::path& program, const std::vector<std::string>& args = {},
              std::optional<std::map<std::string, std::string>> environment = std::nullopt) {
        std::vector<std::string> argv{program.string()};
        argv.insert(argv.end(), args.begin(), args.end());
        const int pid = start_watched_child(argv, environment ? *environment : env(), root / "children.log");
        started.push_back(pid);
        return pid;
    }
    // Waits for the child's end; its exit code, or -1 when it did not end in time.
    int wait_exit(int pid, std::chrono::seconds limit = std::chrono::seconds(10)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            const int r = ::waitpid(pid, &status, WNOHANG);
            if (r == pid) {
                std::erase(started, pid);
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }
    nlohmann::json record() const {
        try {
            return nlohmann::json::parse(read_file(record_path()));
        } catch (...) {
            return nlohmann::json();
        }
    }
    // The record once `ready` holds for it; an empty record after 10 s.
    nlohmann::json wait_record(const std::function<bool(const nlohmann::json&)>& ready) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            const auto r = record();
            if (!r.is_null() && ready(r)) return r;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "the recorded tray never got there: " << record().dump(1);
        return nlohmann::json();
    }
    nlohmann::json wait_tray_up() const {
        // The menu font is the set-up's last step.
        return wait_record([](const nlohmann::json& r) { return r["icon"].is_object() && r["live_fonts"] == 1; });
    }
    platform::WindowHandle tray_window() const {
        return platform::find_window(IpcProtocol::TRAY_WINDOW_CLASS, std::nullopt);
    }
    bool post_to_tray(std::uint32_t message, std::uint64_t wparam = 0, std::int64_t lparam = 0) const {
        return platform::post_message(tray_window(), message, wparam, lparam);
    }
    // Opens the tray menu with a right click and chooses `id` (0: dismissed);
    // returns the number of menus shown so far once this one was recorded.
    std::size_t choose(std::uint32_t id, std::int64_t button = 517) {
        const std::size_t before = record()["menus"].size();
        write_file(root / "run" / "tray-menu-choice", std::to_string(id));
        EXPECT_TRUE(post_to_tray(IpcProtocol::WM_TRAYICON, 1, button));
        // Recorded once tracking ends, then marked when the menu is destroyed.
        wait_record([&](const nlohmann::json& r) {
            return r["menus"].size() > before && r["menus"].back().contains("destroyed");
        });
        return before + 1;
    }
    // A copy of the peer program as the main program, serving a main window.
    int serve_main_window(int count) {
        std::filesystem::copy_file(helper_path("window_peer"), install_dir / "Quorvane",
                                   std::filesystem::copy_options::overwrite_existing);
        const int pid = start(install_dir / "Quorvane", {"serve", "Qt", "Quorvane", std::to_string(count)});
        EXPECT_TRUE(wait_for_text(peer_log(), "ready " + std::to_string(pid)));
        return pid;
    }

    TempDir root_dir;
    std::filesystem::path root = root_dir.path();
    std::filesystem::path install_dir = root / "Program Files" / "Quorvane";
    std::vector<int> started;
};

}  // namespace quorvane::test
