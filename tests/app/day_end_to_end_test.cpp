// A user's day with the real programs under Xvfb: the main program, its tray
// program and the crash reporter, against the reference backend and the
// simulated machine. A test-only Qt plugin loaded into the real program
// (helpers/remote_hand.cpp) is the user's hand: it reports what the windows
// show and clicks, types and grabs the screen on request. From a fresh store:
// consent and enrolment, the tray, a scan from the tray, one update and then
// all of them, a backup, a lowered version restored from it, a clean of two
// items, a weekly schedule and a start-up entry, the program's own update
// with its installer started, an error in the main program carried to the
// backend by the crash reporter, and Exit from the tray. Every busy overlay
// that went on went off, and nothing is left running.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "base/app_state.h"
#include "base/ipc_protocol.h"
#include "desktop_session.h"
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
using nlohmann::json;
using namespace std::chrono_literals;

// Bounds on waits, never their lengths: each wait ends as soon as what it
// waits for is there, so they only need to hold on a machine busy with a
// second copy of the whole suite.
constexpr auto kWait = std::chrono::seconds(300);  // a page, a box, an answer of the hand
constexpr auto kRun = std::chrono::seconds(900);   // a scan, an update, a backup or a restore

// A string member, or "" when it is missing or not a string.
std::string text_of(const json& record, const char* key) {
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool alive(int pid) { return pid > 0 && ::kill(pid, 0) == 0; }

// Processes whose program file is `path` or lies under it.
std::vector<int> processes_under(const fs::path& path) {
    std::vector<int> found;
    std::error_code ec;
    const std::string file = fs::weakly_canonical(path).string(), prefix = file + "/";
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string exe = fs::read_symlink(entry.path() / "exe", ec).string();
        if (exe == file || exe.starts_with(prefix)) found.push_back(std::stoi(name));
    }
    return found;
}

// What the hand reported of the windows: helpers to read it.
struct Screen {
    json state;

    const json* window(const std::string& cls) const {
        for (const json& w : state["windows"])
            if (w["class"] == cls) return &w;
        return nullptr;
    }
    const json* modal() const {
        for (const json& w : state["windows"])
            if (w["modal"] == true) return &w;
        return nullptr;
    }
    const json& main() const {
        static const json none = json::object();
        const json* w = window("quorvane::Vantrelle");
        return w ? *w : none;
    }
    // The first widget of `window` with this text (or, with `cls`, of that class).
    static const json* widget(const json& window, const std::string& text, const std::string& cls = "") {
        if (!window.contains("widgets")) return nullptr;
        for (const json& w : window["widgets"])
            if ((text.empty() || w["text"] == text) && (cls.empty() || w["class"] == cls)) return &w;
        return nullptr;
    }
    // The texts of the widgets of that name from the top of the window down.
    static std::vector<std::string> texts_down(const json& window, const std::string& name) {
        std::vector<std::pair<int, std::string>> found;
        for (const json& w : window.value("widgets", json::array()))
            if (w["name"] == name) found.emplace_back(w["rect"][1].get<int>(), w["text"]);
        std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::string> out;
        for (auto& [y, text] : found) out.push_back(std::move(text));
        return out;
    }
    bool shows_part(const std::string& part) const {
        for (const json& w : state["windows"])
            for (const json& c : w.value("widgets", json::array()))
                if (c["text"].get<std::string>().find(part) != std::string::npos) return true;
        return false;
    }
    bool shows(const std::string& text) const {
        for (const json& w : state["windows"])
            if (widget(w, text)) return true;
        return false;
    }
    // No slide or fade runs in the main window (pulsing buttons and spinners run
    // on) and each animated picture is past the first half of its round, where
    // the result views' tick has been drawn.
    bool settled() const {
        for (const json& w : main().value("widgets", json::array()))
            if (w.contains("movie") && 2 * w["movie"]["frame"].get<int>() < w["movie"]["frames"].get<int>())
                return false;
        for (const json& a : main().value("animations", json::array())) {
            const std::string property = a.value("property", "");
            if (property == "pos" || property == "geometry" || property == "opacity" || property == "windowOpacity")
                return false;
        }
        return true;
    }
    // Each window with its visible texts, for a failure message.
    std::string summary() const {
        std::string out;
        for (const json& w : state.value("windows", json::array())) {
            out += "\n[" + w["class"].get<std::string>() + (w["modal"] == true ? " modal" : "") + "]";
            for (const json& c : w["widgets"])
                if (!c["text"].get<std::string>().empty() && c["shown"] == true)
                    out += " | " + c["text"].get<std::string>().substr(0, 80);
            if (!w["animations"].empty()) out += "\n  animations: " + w["animations"].dump();
        }
        return out;
    }
};

class UserDay : public ::testing::Test {
protected:
    fs::path app_folder() const { return inst.app_data() / "Halvenstrand" / "Quorvane"; }
    fs::path work() const { return inst.dir().parent_path(); }
    fs::path user() const { return sim.root() / "Users" / "user"; }
    fs::path temp() const { return user() / "AppData" / "Local" / "Temp"; }
    // Where the program keeps its backups: under the profile's roaming folder.
    fs::path backup_folder() const { return user() / "AppData" / "Roaming" / "Halvenstrand" / "Quorvane" / "Backup"; }
    // The hand's channel in each program it was loaded into.
    fs::path hand_dir(const std::string& program = "Quorvane") const { return work() / "hand" / program; }
    int notifier_pid() const {
        std::error_code ec;
        const auto lock = app_folder() / "app.lock";
        if (!fs::exists(lock, ec)) return 0;
        const int pid = std::atoi(read_file(lock).c_str());
        const auto exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).string();
        return exe.starts_with((inst.dir() / "notifier").string()) ? pid : 0;
    }
    json tray() const {
        try {
            return json::parse(read_file(inst.runtime() / "tray.json"));
        } catch (...) {
            return json();
        }
    }
    int requests_to(const std::string& path) const {
        int n = 0;
        for (const auto& r : backend.requests()) n += r.dump().find(path) != std::string::npos;
        return n;
    }
    // The step under way and the last lines of the program's and the backend's logs.
    std::string logs() const {
        const auto tail = [](const std::string& text) {
            return text.size() > 6000 ? "..." + text.substr(text.size() - 6000) : text;
        };
        return "\nduring: " + step_ + "\nprogram log:\n" + tail(inst.log_text()) + "\nbackend log:\n" +
               tail(backend.log());
    }
    void step(const std::string& name) { step_ = name; }
    // The simulated machine's device of that name (the catalogue may add a "®").
    json device(std::string name) const {
        const auto plain = [](std::string text) {
            for (std::size_t at; (at = text.find("\u00ae")) != std::string::npos;) text.erase(at, 2);
            return text;
        };
        const json machine = sim.machine();
        for (const json& d : machine["devices"])
            if (plain(text_of(d, "device_name")) == plain(name)) return d;
        return json::object();
    }
    int winsim_calls(const std::string& command) const {
        int n = 0;
        for (const json& call : sim.invocations()) n += text_of(call, "command") == command;
        return n;
    }
    std::vector<std::string> files_in(const fs::path& folder, const std::string& prefix) const {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder, ec))
            if (e.path().filename().string().starts_with(prefix)) out.push_back(e.path().filename());
        return out;
    }

    // One command to the hand in the program, and its answer.
    json hand(json command, const std::string& program = "Quorvane") {
        command["id"] = ++command_id_;
        write_file(hand_dir(program) / "command.json.new", command.dump());
        fs::rename(hand_dir(program) / "command.json.new", hand_dir(program) / "command.json");
        json reply;
        const bool answered = wait_for(
            [&] {
                try {
                    reply = json::parse(read_file(hand_dir(program) / "reply.json"));
                    return reply.value("id", -1) == command_id_;
                } catch (...) {
                    return false;
                }
            },
            // A hand that went silent once is not waited for again.
            silent_ ? std::chrono::seconds(5) : kWait);
        silent_ = silent_ || !answered;
        EXPECT_TRUE(answered) << "no answer to " << command.dump() << logs();
        lost_ = lost_ || !answered;
        return reply;
    }
    Screen screen(const std::string& program = "Quorvane") {
        const json reply = hand({{"op", "dump"}}, program);
        if (!reply.is_object() || !reply.contains("state"))
            return Screen{{{"windows", json::array()}, {"overlays", json::array()}}};
        return Screen{reply["state"]};
    }
    // Waits until the screen shows what `done` asks; the last screen either way.
    Screen wait_screen(const std::function<bool(const Screen&)>& done, std::chrono::seconds limit,
                       const std::string& what) {
        Screen last;
        // A lost road waits no more: the step ends at its next check.
        if (lost_) return screen();
        const bool ok = wait_for(
            [&] {
                last = screen();
                return done(last);
            },
            limit);
        EXPECT_TRUE(ok) << what << "; the screen:" << last.summary() << logs();
        lost_ = lost_ || !ok;
        return last;
    }
    Screen wait_text(const std::string& text, std::chrono::seconds limit = kWait) {
        return wait_screen([&](const Screen& s) { return s.shows(text); }, limit, "waiting for \"" + text + "\"");
    }
    void click(const json& find, const json& extra = json::object()) {
        json command{{"op", "click"}, {"find", find}};
        command.update(extra);
        const json reply = hand(command);
        EXPECT_EQ(reply["ok"], true) << "click on " << find.dump() << ": " << reply.dump().substr(0, 2000);
        lost_ = lost_ || reply["ok"] != true;
    }
    void click_text(const std::string& text, const std::string& window = "") {
        json find{{"text", text}};
        if (!window.empty()) find["window"] = window;
        click(find);
    }
    // A check box or radio button is pressed on its box, as a user does.
    void tick(const std::string& text) { click({{"text", text}, {"class", "QAbstractButton"}}, {{"at", {8, 8}}}); }
    void sidebar(const std::string& page) { click({{"name", "SidebarBtnLabel"}, {"text", page}}); }
    // The start button of a page's intro screen.
    void start_intro(const std::string& title) {
        wait_screen([&](const Screen& s) { return s.shows(title) && s.settled(); }, kWait, title);
        click({{"class", "quorvane::PulseFrameScanButton"}});
    }
    // The Backup page once its list of drivers has loaded: the tree filled and,
    // with Start Backup, open to clicks.
    Screen wait_backup_list() {
        return wait_screen(
            [](const Screen& x) {
                const json* tree = Screen::widget(x.main(), "", "QTreeWidget");
                const json* start = Screen::widget(x.main(), "Start Backup");
                return x.settled() && tree && (*tree)["enabled"] == true &&
                       tree->value("items", json::array()).size() > 1 && start && (*start)["enabled"] == true;
            },
            kWait, "the Backup page's list of drivers");
    }
    // The Restore page's list of archives once it has loaded and holds `archive`.
    Screen wait_restore_list(const std::string& archive) {
        return wait_screen(
            [&](const Screen& x) {
                const json* tree = Screen::widget(x.main(), "", "QTreeWidget");
                return x.settled() && tree && (*tree)["enabled"] == true &&
                       (*tree)["items"].dump().find(archive) != std::string::npos;
            },
            kWait, "the list of backups with " + archive);
    }
    // A page from the sidebar, through its intro screen the first time.
    void open_page(const std::string& page, const std::string& marker) {
        sidebar(page);
        const Screen s = wait_screen(
            [&](const Screen& x) {
                return x.settled() &&
                       (x.shows(marker) || Screen::widget(x.main(), "", "quorvane::PulseFrameScanButton"));
            },
            kWait, "the " + page + " page");
        if (!s.shows(marker)) click({{"class", "quorvane::PulseFrameScanButton"}});
    }
    // The number in "N Drivers Selected", or -1.
    static int selected_count(const Screen& s) {
        for (const json& w : s.main().value("widgets", json::array())) {
            const std::string text = w["text"];
            if (text.ends_with(" Drivers Selected")) return std::atoi(text.c_str());
        }
        return -1;
    }
    // Start Backup with the ticks as they are, ending in the "Backup Complete"
    // box; the new archive's file name ("" when there is none).
    std::string run_backup(const std::string& shot = "") {
        const auto before = files_in(backup_folder(), "BackupDrivers-");
        click_text("Start Backup");
        const Screen s = wait_screen([](const Screen& x) { return x.modal() != nullptr; }, kRun, "the backup's end");
        if (!s.modal()) return "";
        std::string archive;
        for (const std::string& name : files_in(backup_folder(), "BackupDrivers-"))
            if (std::find(before.begin(), before.end(), name) == before.end()) archive = name;
        EXPECT_FALSE(archive.empty()) << s.summary();
        EXPECT_TRUE(Screen::widget(*s.modal(), "Backup Complete")) << s.summary();
        EXPECT_TRUE(Screen::widget(*s.modal(), "Drivers backed up to:\n" + (backup_folder() / archive).string()))
            << s.summary();
        lost_ = lost_ || archive.empty();
        if (!shot.empty()) screenshot(shot, true);
        click_text("OK", "modal");
        wait_screen([](const Screen& x) { return !x.modal(); }, kWait, "the backup's box closed");
        return archive;
    }
    // The drivers that the archive's driver mapping lists under a package.
    static int names_with_packages(const fs::path& archive) {
        const ChildResult metadata = run_child({"/usr/bin/unzip", "-p", archive.string(), "metadata.json"});
        std::set<std::string> names;
        try {
            const json mapping = json::parse(metadata.out).at("driver_mapping");
            for (auto package = mapping.begin(); package != mapping.end(); ++package)
                for (const json& name : package.value()) names.insert(name.get<std::string>());
        } catch (const std::exception& e) {
            ADD_FAILURE() << archive << ": " << e.what() << " " << metadata.err;
        }
        return static_cast<int>(names.size());
    }
    // Every driver of `archive` restored, as the page offers them all ticked:
    // the run ends on the result view, with no box. The screen of that view;
    // `count` is the number of drivers the archive names.
    Screen run_restore(const std::string& archive, int& count) {
        open_page("Restore", "Select Backup File");
        wait_restore_list(archive);
        tree_click(archive);
        const std::string marker = "<b>Drivers:</b> ";
        Screen s = wait_screen([&](const Screen& x) { return x.shows_part(marker); }, kWait, "the archive's details");
        for (const json& w : s.main().value("widgets", json::array())) {
            const std::string text = w["text"];
            if (const auto at = text.find(marker); at != std::string::npos)
                count = std::atoi(text.c_str() + at + marker.size());
        }
        click_text("Select Backup File");
        s = wait_text("Start Restore");
        EXPECT_EQ(selected_count(s), count) << s.summary();
        click_text("Start Restore");
        s = wait_screen([](const Screen& x) { return x.modal() || x.shows("Restoration Complete!"); }, kRun,
                        "the restore's end");
        EXPECT_FALSE(s.modal()) << s.summary();
        EXPECT_TRUE(s.shows("Restoration Complete!")) << s.summary();
        // What comes back is every driver the archive keeps a package for.
        const int kept = names_with_packages(backup_folder() / archive);
        EXPECT_GT(kept, 0) << archive;
        EXPECT_TRUE(s.shows("Successfully restored " + std::to_string(kept) + " drivers from backup.")) << s.summary();
        // The line that says all went back stands only where nothing failed.
        EXPECT_EQ(s.shows("Your drivers have been reverted to the backup versions."), s.shows("Finish")) << s.summary();
        lost_ = lost_ || s.modal() || !s.shows("Restoration Complete!");
        return s;
    }
    // Leaves the restore's result view by its finish button, back to the list.
    void finish_restore(const Screen& s) {
        click_text(s.shows("Finish") ? "Finish" : "Restart Later");
        wait_text("Select Backup File");
    }
    void tree_click(const std::string& item, const std::string& part = "") {
        const json reply =
            hand({{"op", "click_item"}, {"find", {{"class", "QTreeWidget"}}}, {"item", item}, {"part", part}});
        EXPECT_EQ(reply["ok"], true) << item << ": " << reply.dump().substr(0, 2000);
        lost_ = lost_ || reply["ok"] != true;
    }
    // The modal box with this title answered with its OK button.
    void answer_box(const std::string& title, const std::string& message) {
        const Screen s = wait_screen([&](const Screen& x) { return x.modal() && Screen::widget(*x.modal(), title); },
                                     kWait, "box " + title);
        if (!s.modal()) return;
        if (!message.empty()) {
            EXPECT_TRUE(Screen::widget(*s.modal(), message)) << title << s.summary();
        }
        click_text("OK", "modal");
        wait_screen([](const Screen& x) { return !x.modal(); }, kWait, "box " + title + " closed");
    }
    // The installation notice in front of every driver update, accepted with Enter.
    void accept_install_notice() {
        const Screen s = wait_screen(
            [](const Screen& x) { return x.modal() && (*x.modal())["class"] == "quorvane::InstallNoticeDialog"; },
            kWait, "the installation notice");
        if (!s.modal()) return;
        EXPECT_EQ((*s.modal())["title"], "Installation Notice");
        EXPECT_EQ((*s.modal())["cut"], json::array()) << "the installation notice";
        hand({{"op", "key"}, {"find", {{"name", "acceptButton"}, {"window", "modal"}}}, {"key", "Return"}});
    }
    // The tray menu opened with a right click and `id` chosen in it.
    void choose_in_tray(std::uint32_t id) {
        const std::size_t before = tray()["menus"].size();
        write_file(inst.runtime() / "tray-menu-choice", std::to_string(id));
        const auto window = platform::find_window(IpcProtocol::TRAY_WINDOW_CLASS, std::nullopt);
        ASSERT_TRUE(platform::post_message(window, IpcProtocol::WM_TRAYICON, 1, 517));
        const bool opened = wait_for([&] { return tray()["menus"].size() > before; }, kWait);
        EXPECT_TRUE(opened) << tray().dump(1);
        lost_ = lost_ || !opened;
    }
    // The whole screen once the main window has settled, kept for docs/, with
    // the texts that did not fit in the main window and in a modal box over it.
    // `dimmed`: the busy overlay still covers the window behind the box.
    QImage screenshot(const std::string& name, bool dimmed = false) {
        const Screen s = wait_screen([](const Screen& x) { return x.settled(); }, kWait, "settled for " + name);
        EXPECT_EQ(s.main().value("cut", json::array()), json::array()) << name;
        if (s.modal()) {
            EXPECT_EQ((*s.modal())["cut"], json::array()) << name;
        }
        const fs::path png = work() / name;
        EXPECT_EQ(hand({{"op", "grab"}, {"path", png.string()}})["ok"], true) << name;
        keep_for_docs(png.string(), "day-" + name);
        QImage shot(QString::fromStdString(png.string()));
        EXPECT_EQ(shot.size(), QSize(1280, 800)) << name;
        // The centred window's title bar; its top-left corner is (90, 80).
        if (!shot.isNull()) {
            EXPECT_EQ(shot.pixelColor(690, 100).name().toStdString(), dimmed ? "#1f2128" : "#252730") << name;
        }
        return shot;
    }
    // The sidebar row of `row` (0 Overview .. 5 Settings) is drawn selected.
    static void expect_selected_row(const QImage& shot, int row, const std::string& name) {
        EXPECT_EQ(shot.pixelColor(105, 80 + 170 + 74 * row).name().toStdString(), "#2f3340") << name;
    }

    SimRoot sim;
    BackendProcess backend{
        {"--catalogue", fs::path(SimRoot::sample_machine_file()).parent_path() / "sample_catalogue"}};
    Installation inst;
    int command_id_ = 0;
    std::string step_ = "start-up";
    // A wait that ran out or an action that did not land: the road is lost,
    // and no later step starts to wait out its own bounds.
    bool lost_ = false;
    bool silent_ = false;
};

// The next step of the day, begun only while the road is not lost.
#define DAY_STEP(name)                                                   \
    ASSERT_FALSE(lost_) << "the day stopped during \"" << step_ << "\""; \
    step(name)

TEST_F(UserDay, FromTheFirstStartToExitFromTheTray) {
    // The window-socket calls of this test look in the program's runtime folder.
    ScopedEnv scoped;
    scoped.set("QRVN_RUNTIME_DIR", inst.runtime().string());
    // The installed program as the Schedule tab finds it, and the user's start-up key.
    write_file(sim.root() / "registry.json",
               json{{"HKEY_LOCAL_MACHINE",
                     {{"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + AppConstants::APP_REG_NAME,
                       {{"DisplayName", "Quorvane"}, {"InstallLocation", inst.dir().string()}}}}},
                    {"HKEY_CURRENT_USER", {{"Software\\Microsoft\\Windows\\CurrentVersion\\Run", json::object()}}}}
                   .dump());
    // Junk for the cleaner: the user's temporary files and the recycle bin go, the rest stays.
    write_file(temp() / "setup.log", std::string(3000, 't'));
    write_file(temp() / "nested" / "x.tmp", std::string(5000, 'n'));
    write_file(sim.root() / "$Recycle.Bin" / "S-1" / "$RAB.doc", std::string(9000, 'b'));
    write_file(sim.root() / "Windows" / "Temp" / "w.tmp", std::string(2000, 'w'));
    write_file(sim.root() / "Windows" / "Logs" / "CBS" / "cbs.log", std::string(1500, 'l'));
    fs::create_directories(hand_dir());

    auto env = inst.env();
    for (const auto& [name, value] : sim.env()) env[name] = value;
    env["QT_QPA_PLATFORM"] = "xcb";
    env["QT_PLUGIN_PATH"] = helper_path("plugins");
    env["QT_QPA_GENERIC_PLUGINS"] = "quorvanehand:" + (work() / "hand").string();
    env["HOME"] = env["USERPROFILE"] = user().string();
    env["LOCALAPPDATA"] = (user() / "AppData" / "Local").string();
    env["TEMP"] = env["TMP"] = temp().string();
    env["SystemRoot"] = (sim.root() / "Windows").string();
    env["QRVN_API_BASE"] = backend.server_base();
    env["QRVN_CA_BUNDLE"] = backend.ca_bundle();
    // Whatever way this case ends, the program, its tray, the tools and the X server end with it.
    const DesktopSession desktop({inst.exe().string()}, env, work() / "exit-code");

    // First start: the consent question over the window, answered with yes; the
    // machine enrols and the tray program puts up its icon.
    DAY_STEP("first start");
    Screen s = wait_screen(
        [](const Screen& x) { return x.modal() && (*x.modal())["class"] == "quorvane::TelemetryConsentDialog"; }, kWait,
        "the consent question");
    ASSERT_TRUE(s.modal());
    EXPECT_EQ((*s.modal())["title"], "Help Improve the App");
    EXPECT_TRUE(Screen::widget(*s.modal(), "Help us to improve your experience?"));
    EXPECT_EQ((*s.modal())["cut"], json::array());
    {
        const QImage shot = screenshot("consent.png");
        EXPECT_TRUE(has_colour(shot, QRect(738, 452, 125, 36), QColor("#2864df"), 30)) << "the blue yes button";
    }
    click({{"name", "acceptButton"}, {"window", "modal"}});
    wait_screen([](const Screen& x) { return !x.modal(); }, kWait, "the consent question closed");
    ASSERT_TRUE(wait_for([&] { return requests_to("/add-machine") > 0; }, kWait)) << logs();
    ASSERT_TRUE(wait_for([&] { return tray()["icon"].is_object() && tray()["live_fonts"] == 1; }, kWait))
        << tray().dump(1) << logs();
    const int notifier = notifier_pid();
    EXPECT_GT(notifier, 0);

    // Run Scan from the tray asks first; the scan ends in the results list.
    DAY_STEP("scan");
    choose_in_tray(Win32Const::ID_RUN_SCAN);
    s = wait_screen([](const Screen& x) { return x.modal() && Screen::widget(*x.modal(), "Automatic Scan"); }, kWait,
                    "the Automatic Scan question");
    click_text("OK", "modal");
    s = wait_screen([](const Screen& x) { return x.shows("Scan Result") && x.settled(); }, kRun, "the scan results");
    ASSERT_TRUE(s.shows("9 outdated drivers found!")) << s.summary();
    expect_selected_row(screenshot("scan-results.png"), 1, "scan");
    // A row is made as it scrolls into view: the list is read as a user reads it,
    // wheeling down to the up-to-date header and back to the top.
    // Whether the header starting with `title` came into view, wheeling up for positive notches.
    const auto wheel_to_header = [&](const std::string& title, int notches) {
        const auto shown = [&title](const Screen& x) {
            for (const json& w : x.main().value("widgets", json::array()))
                if (w["name"] == "SectionHeaderLabel" && w["text"].get<std::string>().starts_with(title))
                    return w["shown"] == true;
            return false;
        };
        for (int turn = 0; turn < 40 && !shown(s); ++turn) {
            hand({{"op", "wheel"}, {"find", {{"name", "ListContainer"}}}, {"notches", notches}});
            s = screen();
        }
        return shown(s);
    };
    ASSERT_TRUE(wheel_to_header("UP TO DATE DRIVERS", -1)) << s.summary();
    const std::vector<std::string> outdated = Screen::texts_down(s.main(), "DeviceName");
    const std::vector<std::string> versions = Screen::texts_down(s.main(), "VersionValue");
    ASSERT_GE(outdated.size(), 9u);
    ASSERT_TRUE(wheel_to_header("OUTDATED DRIVERS", 1)) << s.summary();

    // One driver from its row's Update button, through the installation notice:
    // the result says that the other eight are still to do.
    DAY_STEP("update one");
    const std::string first = outdated[0];
    const std::string first_new = versions[0].substr(versions[0].rfind(' ') + 1);
    click({{"name", "UpdateBtn"}, {"text", "Update"}});
    accept_install_notice();
    s = wait_text("Installation Complete!", kRun);
    EXPECT_TRUE(s.shows("\u2705 1 driver installed succesfully")) << s.summary();
    EXPECT_TRUE(s.shows("\u26a0\ufe0f Some updates are still pending. Please review and try again.")) << s.summary();
    EXPECT_FALSE(s.shows("\u2705 Your system is now up to date.")) << s.summary();
    EXPECT_FALSE(s.shows("Return to Dashboard")) << s.summary();
    screenshot("update-one.png");
    EXPECT_EQ(text_of(device(first), "driver_version"), first_new) << first << logs();
    EXPECT_GE(sim.machine()["system_restore"]["points"].size(), 1u) << "a restore point";
    EXPECT_EQ(files_in(backup_folder(), "Backup-").size(), 1u) << "a backup archive";
    click_text("Back to Scan Results");
    s = wait_text("8 outdated drivers found!");

    // Update All: the sample's audio package asks for a restart, which is offered and put off.
    DAY_STEP("update all");
    const int exports_before = winsim_calls("export_driver");
    click({{"name", "UpdateAllBtn"}});
    accept_install_notice();
    s = wait_text("Installation Complete!", kRun);
    EXPECT_TRUE(s.shows("\u2705 8 drivers installed succesfully")) << s.summary();
    EXPECT_TRUE(s.shows("A system restart is required to apply changes.")) << s.summary();
    EXPECT_TRUE(s.shows("Restart Computer Now")) << s.summary();
    EXPECT_TRUE(s.shows("Close and Restart Later")) << s.summary();
    EXPECT_FALSE(s.shows("\u2705 Your system is now up to date.")) << s.summary();
    EXPECT_FALSE(s.shows("Return to Dashboard")) << s.summary();
    screenshot("update-all.png");
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ(text_of(device(outdated[i]), "driver_version"), versions[i].substr(versions[i].rfind(' ') + 1))
            << outdated[i];
    EXPECT_GT(winsim_calls("export_driver"), exports_before) << "the run backed the drivers up";
    EXPECT_EQ(winsim_calls("restore_point"), 2) << "each run asked for a restore point";
    click_text("Close and Restart Later");
    wait_text("Scan Result");
    EXPECT_FALSE(sim.machine().contains("pending_restart")) << "no restart was scheduled";
    EXPECT_EQ(winsim_calls("restart"), 0);

    // The default backup: every driver the page lists, all ticked as they come up.
    DAY_STEP("backup of everything");
    open_page("Backup", "Start Backup");
    s = wait_backup_list();
    const int listed = selected_count(s);
    EXPECT_GT(listed, 9) << s.summary();
    const std::string everything = run_backup("backup-everything.png");

    // A backup of the graphics drivers only.
    DAY_STEP("backup of the graphics drivers");
    tree_click("Drivers", "check");
    wait_text("0 Drivers Selected");
    tree_click("Graphics", "check");
    wait_text("2 Drivers Selected");
    const std::string graphics_archive = run_backup();

    // Every driver of the first archive put back.
    DAY_STEP("restore of everything");
    const int adds_before = winsim_calls("add_driver");
    int named = 0;
    s = run_restore(everything, named);
    screenshot("restore-everything.png");
    EXPECT_GT(named, 0);
    EXPECT_LE(named, listed);
    EXPECT_GT(winsim_calls("add_driver"), adds_before) << "the archive's packages added back";
    finish_restore(s);

    // The graphics driver goes back to an older version behind the program's back.
    DAY_STEP("lowered version");
    const std::string graphics = "Intel(R) UHD Graphics 630";
    const std::string current = text_of(device(graphics), "driver_version");
    {
        json machine = sim.machine();
        for (json& d : machine["devices"])
            if (text_of(d, "device_name") == graphics) d["driver_version"] = "27.20.100.9466";
        sim.set_machine(machine);
    }

    // Restore from the graphics backup.
    DAY_STEP("restore");
    int graphics_named = 0;
    s = run_restore(graphics_archive, graphics_named);
    EXPECT_EQ(graphics_named, 2);
    EXPECT_TRUE(s.shows("Finish")) << s.summary();
    expect_selected_row(screenshot("restore.png"), 3, "restore");
    EXPECT_EQ(text_of(device(graphics), "driver_version"), current) << logs();
    finish_restore(s);

    // The cleaner: every item but Privacy Sweep and Recycle Bin unticked, then a clean.
    DAY_STEP("clean");
    sidebar("Cleaner");
    start_intro("System Cleaner");
    s = wait_screen(
        [](const Screen& x) {
            return x.settled() &&
                   std::any_of(x.main()["widgets"].begin(), x.main()["widgets"].end(), [](const json& w) {
                       return w["text"].get<std::string>().find("can be freed") != std::string::npos;
                   });
        },
        kWait, "the measurement");
    for (const json& w : s.main()["widgets"]) {
        const std::string text = w["text"];
        if (w["class"] == "QCheckBox" && w["checked"] == true && !text.starts_with("Privacy Sweep") &&
            !text.starts_with("Recycle Bin"))
            tick(text);
    }
    s = wait_text("2 Items Selected");
    screenshot("cleaner.png");
    click({{"class", "quorvane::CircularProgressRing"}});
    s = wait_screen(
        [](const Screen& x) {
            return std::any_of(x.main()["widgets"].begin(), x.main()["widgets"].end(),
                               [](const json& w) { return w["text"].get<std::string>().starts_with("Freed: "); });
        },
        kWait, "the clean");
    EXPECT_FALSE(fs::exists(temp() / "setup.log"));
    EXPECT_FALSE(fs::exists(temp() / "nested"));
    EXPECT_TRUE(fs::is_empty(sim.root() / "$Recycle.Bin"));
    EXPECT_TRUE(fs::exists(sim.root() / "Windows" / "Temp" / "w.tmp"));
    EXPECT_TRUE(fs::exists(sim.root() / "Windows" / "Logs" / "CBS" / "cbs.log"));

    // Settings: the start-up entry on the General tab, then a weekly schedule.
    DAY_STEP("settings");
    sidebar("Settings");
    s = wait_screen([](const Screen& x) { return x.shows("Launch on System Startup") && x.settled(); }, kWait,
                    "the General tab");
    const json* consent = Screen::widget(s.main(), "Send crash reports data (No personal data is collected)");
    ASSERT_TRUE(consent);
    EXPECT_EQ((*consent)["checked"], true) << "the consent given at the first start";
    tick("Launch on System Startup");
    click_text("Save Settings");
    answer_box("Success", "General settings saved successfully.");
    const json registry = json::parse(read_file(sim.root() / "registry.json"));
    EXPECT_EQ(registry["HKEY_CURRENT_USER"]["Software\\Microsoft\\Windows\\CurrentVersion\\Run"].value("Quorvane", ""),
              "\"" + inst.exe().string() + "\"")
        << registry.dump(1);
    click({{"class", "QTabBar"}}, {{"tab", "Schedule"}});
    wait_screen([](const Screen& x) { return x.shows("Every Week") && x.settled(); }, kWait, "the Schedule tab");
    tick("Every Week");
    tick("Monday");
    tick("Thursday");
    click_text("Save Settings");
    answer_box("Success", "Scheduler settings saved successfully.");
    s = screen();
    const QImage schedule = screenshot("schedule.png");
    expect_selected_row(schedule, 5, "settings");
    const json tasks = json::parse(read_file(sim.root() / "task_scheduler.json"));
    const json& task = tasks["tasks"]["\\" + AppConstants::TASK_SCH_NAME];
    ASSERT_TRUE(task.is_object()) << tasks.dump(1);
    EXPECT_EQ(task["Triggers"][0]["Type"], 3) << "weekly";
    EXPECT_EQ(task["Triggers"][0]["DaysOfWeek"], 2 + 16) << "Monday and Thursday";
    EXPECT_EQ(task["Actions"][0]["Path"], inst.exe().string());
    EXPECT_EQ(task["Actions"][0]["Arguments"], "--auto-scan");

    // The program's own update from the menu panel: notes, download, and the installer started.
    DAY_STEP("program update");
    click({{"name", "MenuButton"}, {"class", "QPushButton"}});
    wait_screen([](const Screen& x) { return x.shows("Check for updates") && x.settled(); }, kWait, "the menu panel");
    click_text("Check for updates");
    s = wait_screen(
        [](const Screen& x) { return x.modal() && (*x.modal())["class"] == "quorvane::ReleaseNotesDialog"; }, kWait,
        "the release notes");
    EXPECT_EQ(requests_to("/api/client/check-update"), 1);
    EXPECT_NE((*s.modal()).dump().find("New Version: 1.1.0"), std::string::npos) << s.summary();
    click_text("Download and Install", "modal");
    wait_text("Version 1.1.0 downloaded and ready to install.", kWait);
    screenshot("program-update.png");
    click_text("Install Now", "modal");
    const fs::path installer_log = temp() / "quorvane-sample-installer.log";
    EXPECT_TRUE(wait_for(
        [&] { return read_file(installer_log).find("Quorvane 1.1.0 sample installer started") != std::string::npos; },
        kWait))
        << logs();
    wait_screen([](const Screen& x) { return !x.modal(); }, kWait, "the update dialog closed");

    // An error in one of the program's slots: the crash reporter comes up over
    // the window, carries the report to the backend and closes by itself.
    DAY_STEP("crash");
    hand({{"op", "throw"}, {"message", "an error of the day"}});
    ASSERT_TRUE(wait_for([&] { return fs::exists(hand_dir("Mirkwell")); }, kWait)) << "the crash reporter" << logs();
    Screen reporter;
    ASSERT_TRUE(wait_for(
        [&] {
            reporter = screen("Mirkwell");
            return reporter.window("quorvane::MirkwellApp") && reporter.shows("Unexpected Application Error");
        },
        kWait))
        << reporter.summary() << logs();
    EXPECT_EQ((*reporter.window("quorvane::MirkwellApp"))["title"], "Quorvane - Crash Reporter");
    EXPECT_EQ((*reporter.window("quorvane::MirkwellApp"))["cut"], json::array());
    EXPECT_TRUE(reporter.shows("Application Halted")) << reporter.summary();
    EXPECT_EQ(hand({{"op", "grab"}, {"path", (work() / "crash-reporter.png").string()}}, "Mirkwell")["ok"], true);
    keep_for_docs((work() / "crash-reporter.png").string(), "day-crash-reporter.png");
    EXPECT_TRUE(wait_for([&] { return requests_to("/crash-reports") > 0; }, kWait)) << logs();
    EXPECT_NE(inst.log_text().find("an error of the day"), std::string::npos);
    EXPECT_TRUE(wait_for([&] { return processes_under(inst.dir() / "Mirkwell").empty(); }, kWait))
        << "the crash reporter closes after sending";
    EXPECT_TRUE(wait_for([&] { return !fs::exists(app_folder() / AppConstants::CRASH_APP_TOKEN); }, kWait));

    // Backup from the tray brings the window up on the Backup page.
    DAY_STEP("backup from the tray");
    choose_in_tray(Win32Const::ID_BACKUP);
    wait_screen([](const Screen& x) { return x.shows("Backup Your Drivers") || x.shows("Start Backup"); }, kWait,
                "the Backup page");
    expect_selected_row(screenshot("backup-page.png"), 2, "backup");

    // Every busy overlay that went on went off again.
    DAY_STEP("busy overlays");
    s = screen();
    std::map<std::uintptr_t, int> balance;
    int shows = 0;
    for (const json& e : s.state["overlays"]) {
        const bool on = e["event"] == "show";
        balance[e["overlay"].get<std::uintptr_t>()] += on ? 1 : -1;
        shows += on;
    }
    EXPECT_GE(shows, 4) << "start-up, the two updates, the restore: " << s.state["overlays"].dump();
    for (const auto& [overlay, open] : balance) EXPECT_EQ(open, 0) << s.state["overlays"].dump();

    // Exit from the tray ends the main program and the tray program; nothing is left running.
    DAY_STEP("exit");
    choose_in_tray(Win32Const::ID_QUIT);
    EXPECT_TRUE(wait_for([&] { return fs::exists(work() / "exit-code"); }, kWait)) << logs();
    EXPECT_EQ(read_file(work() / "exit-code"), "0\n");
    EXPECT_TRUE(wait_for([&] { return !alive(notifier); }, kWait));
    EXPECT_TRUE(wait_for([&] { return processes_under(inst.dir()).empty(); }, kWait)) << "main, notifier or reporter";
    EXPECT_TRUE(wait_for([&] { return processes_under(SimRoot::bin_dir()).empty(); }, kWait)) << "simulated tools";
}

}  // namespace
}  // namespace quorvane::test
