// The notifier as a process: its tray, its menu, the main program it steers
// and the ways it ends.

#include <gtest/gtest.h>

#include <filesystem>

#include "base/digest.h"
#include "notifier_fixture.h"
#include "platform/user_interface.h"

using namespace quorvane;
using namespace quorvane::test;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

fs::path built_window_icon() {
    return fs::path(QRVN_TEST_BIN_DIR).parent_path().parent_path() / "src" / "ui" / "assets" / "app_icon.ico";
}

const std::pair<std::uint32_t, const char*> kRows[] = {
    {1001, "Run Scan"}, {1002, "Backup"}, {1003, "Check for updates"}, {1004, "Settings"}, {1005, "Exit"}};

std::string msg(std::uint32_t n, std::uint64_t wparam) {
    return "msg " + std::to_string(n) + " " + std::to_string(wparam) + " 0 ";
}

class Tray : public NotifierFixture {};

TEST_F(Tray, ComesUpWithItsIconTipAndOwnerDrawnMenu) {
    const int pid = start_notifier();
    json up = wait_tray_up();
    ASSERT_FALSE(up.is_null());
    EXPECT_FALSE(fs::exists(token_path()));
    EXPECT_EQ(read_file(lock_path()), std::to_string(pid));
    EXPECT_TRUE(tray_window());
    json icon = up["icon"];
    EXPECT_EQ(icon["tip"], "Quorvane Notifier");
    EXPECT_EQ(icon["callback"], 1025);
    EXPECT_EQ(icon["flags"], 7);
    EXPECT_EQ(icon["image"]["width"], 32);
    EXPECT_EQ(icon["image"]["image_width"], 128);
    EXPECT_EQ(icon["image"]["stock"], false);
    // The tray shows the main program's own window icon.
    EXPECT_EQ(icon["image"]["sha256"], calculate_sha256(built_window_icon()));
    // The tray icon and five menu icons at the menu's size, each loaded through
    // a file that is gone again.
    ASSERT_EQ(up["icons"].size(), 6u);
    int menu_icons = 0;
    for (const auto& i : up["icons"]) menu_icons += i["width"] == 18 && i["image_width"] == 24;
    EXPECT_EQ(menu_icons, 5);
    EXPECT_TRUE(fs::is_empty(root / "tmp"));

    // Dismissed: measured, drawn, destroyed, nothing chosen.
    const std::size_t shown_menus = choose(0);
    json menu = record()["menus"][shown_menus - 1];
    ASSERT_TRUE(menu.is_object());
    EXPECT_EQ(menu["flags"], 258);
    EXPECT_EQ(menu["choice"], 0);
    EXPECT_EQ(menu["destroyed"], true);
    ASSERT_EQ(menu["entries"].size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        const bool separator = i == 1 || i == 4 || i == 6;
        EXPECT_EQ(menu["entries"][i]["flags"], separator ? 2048 : 256) << i;
        if (!separator) {
            EXPECT_EQ(menu["entries"][i]["data"], menu["entries"][i]["id"]);
        }
    }
    ASSERT_EQ(menu["items"].size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        json item = menu["items"][i];
        const auto& [id, label] = kRows[i];
        EXPECT_EQ(item["id"], id);
        // The stand-in's menu font advances 7 px a character: the text plus 58.
        EXPECT_EQ(item["width"], 7 * std::string(label).size() + 58) << label;
        EXPECT_EQ(item["height"], 28);
        const int top = item["rect"][1], right = item["rect"][2];
        json ops = item["ops"];
        ASSERT_TRUE(ops.is_array() && ops.size() == 3u) << ops.dump();
        EXPECT_EQ(ops[0], (json{{"op", "fill"}, {"rect", item["rect"]}, {"colour", 0xF0F0F0}}));
        EXPECT_EQ(ops[1]["op"], "icon");
        EXPECT_EQ(std::make_tuple(ops[1]["x"], ops[1]["y"], ops[1]["width"], ops[1]["height"], ops[1]["flags"]),
                  std::make_tuple(json(12), json(top + 5), json(18), json(18), json(3)));
        EXPECT_EQ(ops[2]["text"], label);
        EXPECT_EQ(ops[2]["rect"], json::array({40, top, right - 18, top + 28}));
        EXPECT_EQ(ops[2]["format"], 36);
        EXPECT_EQ(ops[2]["colour"], 0);
        EXPECT_EQ(ops[2]["bk_mode"], 1);
        EXPECT_EQ(ops[2]["font"], (json{{"face", "Segoe UI"}, {"height", -14}}));
    }

    // After a taskbar restart the same icon is added again.
    EXPECT_EQ(record()["icon_adds"], 1);
    ASSERT_TRUE(post_to_tray(platform::ui::taskbar_created_message()));
    EXPECT_EQ(wait_record([](const json& r) { return r["icon_adds"] == 2; })["icon"], icon);

    // The main program's close gives a balloon each time; icon and tip stay.
    ASSERT_TRUE(post_to_tray(IpcProtocol::WM_MAIN_APP_CLOSED));
    ASSERT_TRUE(post_to_tray(IpcProtocol::WM_MAIN_APP_CLOSED, 7, 9));
    json shown = wait_record([](const json& r) { return r["balloons"].size() == 2; });
    for (const auto& balloon : shown["balloons"])
        EXPECT_EQ(balloon, (json{{"title", "Quorvane"},
                                 {"text", "Quorvane is running in the background."},
                                 {"info_flags", 1},
                                 {"timeout", 5000}}));
    EXPECT_EQ(shown["icon"], icon);

    // Its exit request: icon removed, resources freed, lock gone, status 0.
    ASSERT_TRUE(post_to_tray(IpcProtocol::WM_EXIT_TRAY_APP));
    EXPECT_EQ(wait_exit(pid), 0);
    EXPECT_FALSE(fs::exists(lock_path()));
    json end = record();
    EXPECT_TRUE(end["icon"].is_null());
    EXPECT_EQ(end["live_icons"], 1);  // the tray's own, which lives as long as the process
    EXPECT_EQ(end["live_fonts"], 0);
    EXPECT_FALSE(tray_window());
    EXPECT_TRUE(fs::is_empty(root / "tmp"));
}

TEST_F(Tray, MenuCommandsSteerTheRunningMainWindowAndExitAsksItToQuit) {
    const int main_pid = serve_main_window(20);
    const int pid = start_notifier();
    wait_tray_up();
    int action = 1;
    for (std::uint32_t id = 1001; id <= 1004; ++id, ++action) {
        const std::size_t shown = choose(id);
        json menu = record()["menus"][shown - 1];
        ASSERT_TRUE(menu.is_object());
        EXPECT_EQ(menu["choice"], id);
        // The chosen row is the highlighted one.
        for (const auto& item : menu["items"]) {
            const bool chosen = item["id"] == id;
            EXPECT_EQ(item["selected"], chosen);
            EXPECT_EQ(item["ops"][0]["colour"], chosen ? 0xD77800 : 0xF0F0F0);
            EXPECT_EQ(item["ops"].back()["colour"], chosen ? 0xFFFFFF : 0);
        }
        EXPECT_TRUE(wait_for_text(peer_log(), msg(1027, action))) << id;
    }
    // Restored and brought forward before each action.
    const std::string log = read_file(peer_log());
    EXPECT_LT(log.find(msg(24, 9)), log.find(msg(1027, 1)));
    EXPECT_LT(log.find(msg(6, 1)), log.find(msg(1027, 1)));

    // A command posted from outside counts by its low 16 bits.
    ASSERT_TRUE(post_to_tray(Win32Const::WM_COMMAND, (0x5u << 16) | 1003));
    ASSERT_TRUE(post_to_tray(Win32Const::WM_COMMAND, 1006));
    ASSERT_TRUE(post_to_tray(Win32Const::WM_COMMAND, 1004));
    // Handled in order: once the second "Settings" is there, so is the second "Check for updates".
    const auto count = [&](const std::string& needle) {
        const std::string text = read_file(peer_log());
        int n = 0;
        for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
        return n;
    };
    for (int i = 0; i < 1000 && count(msg(1027, 4)) < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(count(msg(1027, 4)), 2);
    EXPECT_EQ(count(msg(1027, 3)), 2);

    choose(1005);
    EXPECT_TRUE(wait_for_text(peer_log(), msg(1028, 0)));
    EXPECT_EQ(wait_exit(pid), 0);
    EXPECT_FALSE(fs::exists(lock_path()));
    EXPECT_EQ(read_file(peer_log()).find("started"), std::string::npos);
    (void)main_pid;
}

TEST_F(Tray, WithoutAMainWindowCommandsStartTheProgramWithTheirFlag) {
    fs::copy_file(helper_path("window_peer"), install_dir / "Quorvane");
    const int pid = start_notifier();
    wait_tray_up();
    const std::pair<std::uint32_t, const char*> flags[] = {
        {1001, "--auto-scan"}, {1002, "--backup"}, {1003, "--check-updates"}, {1004, "--settings"}};
    for (const auto& [id, flag] : flags) {
        choose(id);
        EXPECT_TRUE(wait_for_text(peer_log(), std::string("started ") + flag + "\n")) << flag;
    }
    // A left click starts it bare; a press of the left button does nothing.
    ASSERT_TRUE(post_to_tray(IpcProtocol::WM_TRAYICON, 1, 513));
    ASSERT_TRUE(post_to_tray(IpcProtocol::WM_TRAYICON, 1, 514));
    EXPECT_TRUE(wait_for_text(peer_log(), "started\n"));

    // A right click opens the menu once, on the release; the press opens nothing.
    const std::size_t before = record()["menus"].size();
    ASSERT_TRUE(post_to_tray(IpcProtocol::WM_TRAYICON, 1, 516));
    const std::size_t shown = choose(0, 517);
    // Messages are handled in order: once the balloon is up, every menu of the click has been shown.
    ASSERT_TRUE(post_to_tray(IpcProtocol::WM_MAIN_APP_CLOSED));
    const json after = wait_record([](const json& r) { return r["balloons"].size() == 1; });
    EXPECT_EQ(after["menus"].size(), before + 1);
    EXPECT_EQ(after["menus"][shown - 1]["items"].size(), 5u);

    // Closing the hidden window ends the notifier through its quit path.
    ASSERT_TRUE(post_to_tray(16));
    EXPECT_EQ(wait_exit(pid), 0);
    EXPECT_FALSE(fs::exists(lock_path()));
    EXPECT_EQ(read_file(peer_log()).find("started\nstarted"), std::string::npos);
}

TEST_F(Tray, ASpoofedMainWindowIsNeverAskedToQuit) {
    // The right title, but another program outside the app folder.
    const int spoof = start(helper_path("window_peer"), {"serve", "Qt", "Quorvane", "1"});
    ASSERT_TRUE(wait_for_text(peer_log(), "ready " + std::to_string(spoof)));
    const int pid = start_notifier();
    wait_tray_up();
    choose(1005);
    EXPECT_EQ(wait_exit(pid), 0);
    EXPECT_EQ(read_file(peer_log()).find("msg "), std::string::npos);
    std::string logged;
    for (const auto& f : fs::directory_iterator(app_path() / "logs")) logged += read_file(f.path());
    EXPECT_NE(logged.find("[WARNING] IPC: found a window matching 'Quorvane' but its owning process did not match "
                          "expected executable 'Quorvane.exe'"),
              std::string::npos)
        << logged;
}

}  // namespace
