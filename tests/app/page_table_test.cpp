/*
 * Checks that the page table, the navigation column and the menu and tray routes agree on the same
 * slots. Two plain tests compare tables and route functions without a window. The fixture then
 * loads an offline main window and drives it through button clicks and tray actions. Before each
 * case the window is moved to a different slot, so a route that does nothing cannot pass, and
 * results are read only after the slide between pages has ended.
 */
#include "app/page_table.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>

#include "app/left_sidebar.h"
#include "app/main_window.h"
#include "app/right_menu_panel.h"
#include "base/app_state.h"
#include "base/assets.h"
#include "base/ipc_protocol.h"
#include "support/temp_dir.h"
#include "offline_window.h"
#include "window_fixture.h"

namespace quorvane {
namespace {

using test::wait_until;

TEST(PageTable, DeclaresEachPageOnceInSlotAndNavigationOrder) {
    struct Row {
        int slot;
        std::string_view label;
        std::string_view icon;
    };
    const Row rows[] = {
        {AppPages::OVERVIEW, "Overview", assets::HOME_ICON_24},
        {AppPages::SCAN, "Scan", assets::SCAN_ICON_24},
        {AppPages::BACKUP, "Backup", assets::BACKUP_ICON_24},
        {AppPages::RESTORE, "Restore", assets::RESTORE_ICON_24},
        {AppPages::CLEANER, "Cleaner", assets::CLEANER_ICON_24},
        {AppPages::SETTINGS, "Settings", assets::SETTINGS_ICON_24},
    };
    // Both sizes are asserted first because the loop below indexes both tables by the length of
    // rows.
    ASSERT_EQ(page_table().size(), std::size(rows));
    ASSERT_EQ(MENU_ITEMS().size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        // A slot is also the index in the page stack and the row in the navigation column, so the
        // constants must run from 0 without a gap.
        EXPECT_EQ(rows[i].slot, static_cast<int>(i));
        EXPECT_EQ(page_table()[i].slot, rows[i].slot);
        EXPECT_EQ(page_table()[i].label, rows[i].label);
        EXPECT_EQ(MENU_ITEMS()[i].first, rows[i].label);
        EXPECT_EQ(MENU_ITEMS()[i].second, rows[i].icon);
    }
}

TEST(PageTable, OnlyPageEntriesAndPageActionsHaveRoutes) {
    for (const char* entry : {"Check for updates", "Technical Support", "FAQs", "Website", "Menu", ""}) {
        EXPECT_FALSE(menu_route(entry)) << entry;
    }
    // Running a scan and the update check are operations, not page routes.
    for (int action : {IpcProtocol::TRAY_ACTION_RUN_SCAN, IpcProtocol::TRAY_ACTION_CHECK_UPDATES, 0, 5, 7, -1, 99}) {
        EXPECT_FALSE(tray_route(action)) << action;
    }
}

class PageRoutesTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::qt_app();
        window = test::loaded_offline_window(dir.path());
        // A fatal failure in SetUp skips the test body, so tests may use window without a null
        // check of their own.
        ASSERT_NE(window, nullptr);
    }
    QTabWidget* settings_tabs() const {
        // The search stops at direct children, so a tab widget nested deeper in the page is never
        // returned.
        return window->stack->widget(AppPages::SETTINGS)->findChild<QTabWidget*>(QString(), Qt::FindDirectChildrenOnly);
    }
    QPushButton* menu_entry(const QString& text) const {
        for (auto* b : window->right_sidebar->findChildren<QPushButton*>()) {
            if (b->text() == text) return b;
        }
        return nullptr;
    }

    // Declared before window and so destroyed after it: the folder outlives the window that keeps
    // its store there.
    test::TempDir dir;
    std::unique_ptr<Vantrelle> window;
};

// Every way the user reaches a page: a row of the navigation column, an entry of
// the right menu, a tray action. Each ends on its slot with the row selected.
TEST_F(PageRoutesTest, EveryPageIsReachedFromNavigationMenuAndTray) {
    enum class Way { Row, Menu, Tray };
    struct Case {
        Way way;
        int key;  // row, tray action, or index into menu_texts
        int slot;
        // -1 means the route names no tab, and the tab that was current must stay.
        int tab;
    };
    const QString menu_texts[] = {"Settings", "About Us"};
    const Case cases[] = {
        {Way::Row, 0, AppPages::OVERVIEW, -1},
        {Way::Row, 1, AppPages::SCAN, -1},
        {Way::Row, 2, AppPages::BACKUP, -1},
        {Way::Row, 3, AppPages::RESTORE, -1},
        {Way::Row, 4, AppPages::CLEANER, -1},
        {Way::Row, 5, AppPages::SETTINGS, -1},
        {Way::Menu, 0, AppPages::SETTINGS, AppSettingsTabs::GENERAL},
        {Way::Menu, 1, AppPages::SETTINGS, AppSettingsTabs::ABOUT},
        {Way::Tray, IpcProtocol::TRAY_ACTION_BACKUP, AppPages::BACKUP, -1},
        {Way::Tray, IpcProtocol::TRAY_ACTION_SETTINGS, AppPages::SETTINGS, -1},
        {Way::Tray, IpcProtocol::TRAY_ACTION_SCAN_SUMMARY, AppPages::SCAN, -1},
    };
    // The start page is never the target: for Settings, slot 5, it is (5 + 1) % 6 = 0, the
    // Overview.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "way " << static_cast<int>(c.way) << " key " << c.key);
        // Start elsewhere, with the Settings page on a tab no route asks for.
        window->open_sidebar_page((c.slot + 1) % static_cast<int>(page_table().size()));
        settings_tabs()->setCurrentIndex(AppSettingsTabs::SCHEDULE);
        switch (c.way) {
            case Way::Row:
                window->sidebar->buttons()[static_cast<size_t>(c.key)]->click();
                break;
            case Way::Menu: {
                QPushButton* entry = menu_entry(menu_texts[c.key]);
                ASSERT_NE(entry, nullptr);
                entry->click();
                break;
            }
            case Way::Tray:
                window->handle_tray_action(c.key);
                break;
        }
        // Waiting here also lets the next case start from a settled window.
        ASSERT_TRUE(wait_until([&] { return !window->transition_running(); }));
        EXPECT_EQ(window->stack->currentIndex(), c.slot);
        EXPECT_EQ(window->sidebar->currentRow(), c.slot);
        // A route without a tab must leave Schedule selected, while the two menu routes must have
        // moved to General or About.
        EXPECT_EQ(settings_tabs()->currentIndex(), c.tab >= 0 ? c.tab : AppSettingsTabs::SCHEDULE);
    }
}

}  // namespace
}  // namespace quorvane
