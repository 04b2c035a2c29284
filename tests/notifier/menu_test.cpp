// The owner-drawn menu's routines on rows the real menu never has: an unknown
// id, an icon that failed, and the emptied resources of a quit path.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "notifier/menu_items.h"
#include "notifier/tray_icons.h"
#include "notifier/tray_notifier.h"
#include "support/temp_dir.h"

using namespace quorvane;
using namespace quorvane::test;
using nlohmann::json;
namespace fs = std::filesystem;
namespace ui = quorvane::platform::ui;

namespace {

class MenuRows : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QRVN_RUNTIME_DIR", (dir / "run").c_str(), 1);
        ::setenv("QRVN_TRAY_RECORD", (dir / "tray.json").c_str(), 1);
        notifier._menu_labels = {{1001, "Run Scan"}, {1002, "Backup"}};
        notifier._menu_icons = {{1001, _load_menu_icon("run_scan.ico", ICON_SIZE)}, {1002, 0}};
        notifier._menu_font = ui::create_font(MENU_FONT_HEIGHT, 0, 0, 0, 400, 0, 0, 0, 1, 0, 0, 0, 0, MENU_FONT_NAME);
    }
    void TearDown() override {
        notifier._cleanup_menu_resources();
        ::unsetenv("QRVN_RUNTIME_DIR");
        ::unsetenv("QRVN_TRAY_RECORD");
    }
    // One window of this process whose procedure is the notifier's.
    ui::HWND owner() {
        static ui::WindowProcedure procedure;
        static const ui::HWND window = [] {
            ui::register_window_class("menu-test", ui::get_module_handle(), &procedure);
            return ui::create_window("menu-test", "menu test", ui::get_module_handle());
        }();
        procedure = [this](ui::HWND w, std::uint32_t m, ui::WPARAM wp, ui::LPARAM lp) {
            return notifier.wnd_proc(w, m, wp, lp);
        };
        return window;
    }
    // Shows a menu of these command ids and returns its recorded rows.
    json show(std::initializer_list<std::uint32_t> ids) {
        const ui::HWND window = owner();
        EXPECT_NE(window, 0u);
        const ui::HMENU menu = ui::create_popup_menu();
        for (std::uint32_t id : ids) ui::append_menu(menu, Win32Const::MF_OWNERDRAWN, id, id);
        ui::track_popup_menu(menu, 258, 0, 0, window);
        ui::destroy_menu(menu);
        return json::parse(read_file(dir / "tray.json"))["menus"].back()["items"];
    }

    TempDir dir;
    platform::ProcessLockFile lock{dir / "app.lock"};
    TrayNotifier notifier{lock};
};

TEST_F(MenuRows, UnknownIdsAndFailedIconsKeepTheGeometry) {
    const json rows = show({1001, 1002, 77});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["width"], 8 * 7 + 58);
    EXPECT_EQ(rows[1]["width"], 6 * 7 + 58);
    EXPECT_EQ(rows[2]["width"], 58);  // no label: the paddings alone
    for (const auto& row : rows) EXPECT_EQ(row["height"], 28);
    EXPECT_EQ(rows[0]["ops"][1]["op"], "icon");
    // Without its icon the label keeps its place; an unknown row is background only
    // (and an empty text).
    for (std::size_t i : {1u, 2u}) {
        const json& ops = rows[i]["ops"];
        ASSERT_EQ(ops.size(), 2u) << i;
        EXPECT_EQ(ops[0]["op"], "fill");
        EXPECT_EQ(ops[1]["rect"][0], 40);
        EXPECT_EQ(ops[1]["text"], i == 1 ? "Backup" : "");
    }
}

TEST_F(MenuRows, AfterTheQuitPathsCleanUpRowsDrawWithoutIconsInTheDefaultFont) {
    notifier._cleanup_menu_resources();
    EXPECT_EQ(notifier._menu_labels.size(), 2u);
    EXPECT_TRUE(notifier._menu_icons.empty());
    EXPECT_EQ(notifier._menu_font, 0u);
    notifier._cleanup_menu_resources();  // a second time finds nothing to free

    const json rows = show({1001});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["width"], 8 * 8 + 58);  // the device context's own font
    ASSERT_EQ(rows[0]["ops"].size(), 2u);
    EXPECT_TRUE(rows[0]["ops"][1]["font"].is_null());
}

TEST_F(MenuRows, OtherOwnerDrawnControlsGetTheDefaultProcessing) {
    const ui::HWND window = owner();
    win32::MEASUREITEMSTRUCT mis{2, 0, 1001, 0, 0, 1001};
    EXPECT_EQ(notifier.wnd_proc(window, Win32Const::WM_MEASUREITEM, 0, reinterpret_cast<ui::LPARAM>(&mis)), 0);
    EXPECT_EQ(mis.itemWidth, 0u);
    mis.CtlType = Win32Const::ODT_MENU;
    EXPECT_EQ(notifier.wnd_proc(window, Win32Const::WM_MEASUREITEM, 0, reinterpret_cast<ui::LPARAM>(&mis)), 1);
    EXPECT_EQ(mis.itemWidth, 8u * 7 + 58);
    EXPECT_EQ(mis.itemHeight, 28u);
    win32::DRAWITEMSTRUCT dis{};
    dis.CtlType = 3;
    EXPECT_EQ(notifier.wnd_proc(window, Win32Const::WM_DRAWITEM, 0, reinterpret_cast<ui::LPARAM>(&dis)), 0);
}

}  // namespace
