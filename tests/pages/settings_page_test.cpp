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

// A visit to another page keeps what the user changed on the General tab and
// not yet saved; only what changed in the store meanwhile, and the user left
// alone, follows the store.
TEST(SettingsPage, AShowKeepsTheGeneralTabsUnsavedEdits) {
    test::SettingsMachine machine;
    machine.store.set_bool(AppDbSettings::SEND_TELEMETRY, false);
    machine.store.set_bool(AppDbSettings::EXIT_ON_CLOSE, false);
    SettingsPage page(&machine.store, nullptr);
    GeneralSettings* tab = page.general_tab;
    page.show();
    tab->cb_autoscan->setChecked(true);  // unsaved
    tab->cb_startup->setChecked(true);   // unsaved
    page.hide();
    machine.store.set_bool(AppDbSettings::SEND_TELEMETRY, true);  // the consent answer of a first start
    machine.store.set_bool(AppDbSettings::AUTO_SCAN_LAUNCH, false);
    page.show();
    EXPECT_TRUE(tab->cb_autoscan->isChecked()) << "the user's edit wins over the store";
    EXPECT_TRUE(tab->cb_startup->isChecked());
    EXPECT_TRUE(tab->cb_telemetry->isChecked()) << "changed in the store, untouched here";
    EXPECT_FALSE(tab->cb_exit_close->isChecked());

    // The edits stay through later visits too, while later changes in the store still show.
    page.hide();
    machine.store.set_bool(AppDbSettings::EXIT_ON_CLOSE, true);
    page.show();
    EXPECT_TRUE(tab->cb_exit_close->isChecked());
    EXPECT_TRUE(tab->cb_autoscan->isChecked());

    // Once saved, what the user chose is what the store holds and what a show reads back.
    test::BoxAnswers answers;
    tab->save_settings();
    page.hide();
    page.show();
    EXPECT_TRUE(tab->cb_autoscan->isChecked());
    EXPECT_TRUE(machine.store.get_bool(AppDbSettings::AUTO_SCAN_LAUNCH));
}

}  // namespace
}  // namespace quorvane
