#include "pages/settings_page.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>

#include "app/window_fixture.h"
#include "base/app_state.h"
#include "pages/setting_pages/general_settings.h"
#include "pages/setting_pages/restore_point_settings.h"
#include "pages/settings_fixture.h"
#include "ui/bottom_ribbon.h"

namespace quorvane {
namespace {

TEST(SettingsPage, HoldsItsTabsInTheirFixedOrderInADirectChild) {
    test::qt_app();
    SettingsPage page(nullptr, nullptr);
    QSignalSpy busy(&page, &Page::busy_changed);
    EXPECT_EQ(page.objectName(), "ContentArea");
    ASSERT_EQ(page.findChild<QTabWidget*>(QString(), Qt::FindDirectChildrenOnly), page.tabs);
    const QStringList titles{"General", "Drivers", "Restore Point", "Schedule", "About"};
    ASSERT_EQ(page.tabs->count(), titles.size());
    for (int i = 0; i < titles.size(); ++i) EXPECT_EQ(page.tabs->tabText(i), titles[i]);
    EXPECT_EQ(page.tabs->widget(AppSettingsTabs::RESTORE), page.restore_tab);
    EXPECT_EQ(page.tabs->indexOf(page.restore_tab), AppSettingsTabs::RESTORE);
    EXPECT_EQ(page.tabs->currentIndex(), AppSettingsTabs::GENERAL);
    EXPECT_TRUE(page.tabs->documentMode());
    EXPECT_TRUE(page.tabs->tabBar()->expanding());
    EXPECT_FALSE(page.tabs->tabBar()->usesScrollButtons());

    for (int tab : {AppSettingsTabs::ABOUT, AppSettingsTabs::RESTORE, AppSettingsTabs::GENERAL}) {
        page.tabs->setCurrentIndex(tab);
        EXPECT_EQ(page.tabs->currentIndex(), tab);
    }
    EXPECT_EQ(busy.count(), 0);
}

TEST(SettingsPage, EachShowPutsTheStatusLineToReady) {
    test::qt_app();
    BottomRibbon ribbon;
    SettingsPage page(nullptr, &ribbon);
    for (int round = 0; round < 2; ++round) {
        ribbon.set_status("Backup failed. Please try again.", "error");
        page.show();
        EXPECT_EQ(ribbon.status_value()->text(), "Ready");
        EXPECT_EQ(ribbon.status_value()->property("state").toString(), "normal");
        page.hide();
    }

    // Without a status line the page shows and switches tabs all the same.
    SettingsPage bare(nullptr, nullptr);
    bare.show();
    bare.tabs->setCurrentIndex(AppSettingsTabs::ABOUT);
    EXPECT_EQ(bare.tabs->currentIndex(), AppSettingsTabs::ABOUT);
}

// The consent answer of a first start is stored after the page is built: the
// General tab shows it when the page comes up, so a save keeps it.
TEST(SettingsPage, EachShowReadsTheGeneralTabFromTheStore) {
    test::SettingsMachine machine;
    machine.store.set_bool(AppDbSettings::SEND_TELEMETRY, false);
    SettingsPage page(&machine.store, nullptr);
    page.show();
    EXPECT_FALSE(page.general_tab->cb_telemetry->isChecked());
    page.hide();
    machine.store.set_bool(AppDbSettings::SEND_TELEMETRY, true);
    page.show();
    EXPECT_TRUE(page.general_tab->cb_telemetry->isChecked());
}

}  // namespace
}  // namespace quorvane
