// A user's day with the real programs under Xvfb: the main program, its tray
// program and the crash reporter, against the reference backend and the
// simulated machine. The main program comes up and enrols, the tray appears,
// an error in the main program reaches the backend through the crash
// reporter, Backup from the tray brings the window up on the Backup page, and
// Exit from the tray ends both programs.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <QColor>
#include <QImage>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "base/app_state.h"
#include "base/ipc_protocol.h"
#include "core/database/database.h"
#include "installation.h"
#include "platform/window_messages.h"
#include "support/backend_fixture.h"
#include "support/scoped_env.h"
#include "support/screenshot_checks.h"
#include "support/sim_root.h"
#include "support/wait_for.h"

namespace quorvane::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool alive(int pid) { return pid > 0 && ::kill(pid, 0) == 0; }

class UserDay : public ::testing::Test {
protected:
    fs::path app_folder() const { return inst.app_data() / "Halvenstrand" / "Quorvane"; }
    fs::path work() const { return inst.dir().parent_path(); }
    int notifier_pid() const {
        std::error_code ec;
        const auto lock = app_folder() / "app.lock";
        if (!fs::exists(lock, ec)) return 0;
        const int pid = std::atoi(read_file(lock).c_str());
        const auto exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).string();
        return exe.starts_with((inst.dir() / "notifier").string()) ? pid : 0;
    }
    nlohmann::json tray() const {
        try {
            return nlohmann::json::parse(read_file(inst.runtime() / "tray.json"));
        } catch (...) {
            return nlohmann::json();
        }
    }
    bool requested(const std::string& path) const {
        for (const auto& r : backend.requests())
            if (r.dump().find(path) != std::string::npos) return true;
        return false;
    }
    // The tray menu opened with a right click and `id` chosen in it.
    void choose_in_tray(std::uint32_t id) {
        const std::size_t before = tray()["menus"].size();
        write_file(inst.runtime() / "tray-menu-choice", std::to_string(id));
        const auto window = platform::find_window(IpcProtocol::TRAY_WINDOW_CLASS, std::nullopt);
        ASSERT_TRUE(platform::post_message(window, IpcProtocol::WM_TRAYICON, 1, 517));
        ASSERT_TRUE(wait_for([&] { return tray()["menus"].size() > before; }, 30s)) << tray().dump(1);
    }
    // A screenshot of the whole screen by the script that runs the programs.
    QImage screenshot(const std::string& name) {
        write_file(work() / "take", name);
        EXPECT_TRUE(wait_for([&] { return fs::exists(work() / (name + ".done")); }, 60s)) << name;
        keep_for_docs((work() / name).string(), "day-" + name);
        return QImage(QString::fromStdString((work() / name).string()));
    }

    SimRoot sim;
    BackendProcess backend{
        {"--catalogue", fs::path(SimRoot::sample_machine_file()).parent_path() / "sample_catalogue"}};
    Installation inst;
};

TEST_F(UserDay, FromTheFirstStartToExitFromTheTray) {
    // The window-socket calls of this test look in the program's runtime folder.
    ScopedEnv scoped;
    scoped.set("QRVN_RUNTIME_DIR", inst.runtime().string());
    // The user has answered the consent question with yes (the dialog itself
    // takes a click, which nothing outside the program can give).
    {
        StoreSettings settings;
        settings.db_path = app_folder() / "system.bin";
        Database first(std::move(settings));
        ASSERT_FALSE(first.is_fallback_mode());
        first.set_bool(AppDbSettings::SEND_TELEMETRY, true);
        first.set_bool(AppDbSettings::FIRST_RUN, false);
        first.close();
    }
    // The programs run in the background; the script grabs the screen on request.
    const std::string script =
        "\"$QUORVANE\" & app=$!\n"
        "echo $app > \"$WORK/app-pid\"\n"
        "while :; do\n"
        "  if [ -e \"$WORK/take\" ]; then n=$(cat \"$WORK/take\"); rm \"$WORK/take\";\n"
        "    import -window root \"$WORK/$n\"; touch \"$WORK/$n.done\"; fi\n"
        "  kill -0 $app 2>/dev/null || break\n"
        "  sleep 0.1\n"
        "done\n"
        "wait $app; echo $? > \"$WORK/exit-code\"\n";
    auto env = inst.env();
    for (const auto& [name, value] : sim.env()) env[name] = value;
    env["QT_QPA_PLATFORM"] = "";
    env["HOME"] = (sim.root() / "Users" / "user").string();
    env["QUORVANE"] = inst.exe().string();
    env["WORK"] = work().string();
    env["QRVN_API_BASE"] = backend.server_base();
    env["QRVN_CA_BUNDLE"] = backend.ca_bundle();
    env["QRVN_TEST_THROW_IN_SLOT"] = "an error of the day";
    const int session =
        start_child({"/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1280x800x24", "/bin/sh", "-c", script}, env);
    // A failed case ends the main program too (xvfb-run passes no signal on).
    struct End {
        int pid;
        fs::path app_pid;
        ~End() {
            std::error_code ec;
            if (fs::exists(app_pid, ec)) {
                const int app = std::atoi(read_file(app_pid).c_str());
                if (alive(app)) ::kill(app, SIGKILL);
            }
            if (alive(pid)) ::kill(pid, SIGTERM);
            wait_child(pid);
        }
    } end{session, work() / "app-pid"};

    // First start: the machine enrols and the tray program puts up its icon.
    ASSERT_TRUE(wait_for([&] { return requested("/add-machine"); }, 90s)) << inst.log_text() << backend.log();
    ASSERT_TRUE(wait_for([&] { return tray()["icon"].is_object() && tray()["live_fonts"] == 1; }, 60s))
        << tray().dump(1) << inst.log_text();
    const int notifier = notifier_pid();
    EXPECT_GT(notifier, 0);

    // The error after the load is caught, logged and carried to the backend by the crash reporter.
    EXPECT_TRUE(wait_for([&] { return requested("/crash-reports"); }, 90s)) << backend.log() << inst.log_text();
    EXPECT_NE(inst.log_text().find("an error of the day"), std::string::npos);

    // Backup from the tray: the window comes to the front on the Backup page.
    choose_in_tray(Win32Const::ID_BACKUP);
    std::this_thread::sleep_for(1500ms);  // the page slides in and settles
    const QImage backup = screenshot("backup-page.png");
    ASSERT_EQ(backup.size(), QSize(1280, 800));
    // The centred window's top-left corner is (90, 80).
    const auto at = [&](int x, int y) { return backup.pixelColor(90 + x, 80 + y).name().toStdString(); };
    EXPECT_EQ(at(600, 20), "#252730") << "title bar";
    EXPECT_EQ(at(15, 350), "#2f3340") << "backup row selected";
    EXPECT_EQ(at(15, 170), "#171c2c") << "overview row not selected";

    // Exit from the tray ends the main program and the tray program.
    choose_in_tray(Win32Const::ID_QUIT);
    EXPECT_TRUE(wait_for([&] { return fs::exists(work() / "exit-code"); }, 60s)) << inst.log_text();
    EXPECT_EQ(read_file(work() / "exit-code"), "0\n");
    EXPECT_TRUE(wait_for([&] { return !alive(notifier); }, 30s));
    EXPECT_TRUE(wait_for([&] { return !fs::exists(app_folder() / AppConstants::CRASH_APP_TOKEN); }, 30s));
}

}  // namespace
}  // namespace quorvane::test
