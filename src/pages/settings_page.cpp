#include "pages/settings_page.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/qt_text.h"
#include "pages/setting_pages/about_settings.h"
#include "pages/setting_pages/drivers_settings.h"
#include "pages/setting_pages/general_settings.h"
#include "pages/setting_pages/restore_point_settings.h"
#include "pages/setting_pages/schedule_settings.h"
#include "ui/bottom_ribbon.h"
#include "ui/styles/styles.h"

namespace quorvane {

SettingsPage::SettingsPage(Database* store, BottomRibbon* status_line, QWidget* parent, Build build)
    : Page(store, status_line, nullptr, parent) {
    setObjectName(QStringLiteral("ContentArea"));
    // Set before the tabs join: set after, it re-polished every widget of every tab.
    setStyleSheet(styles::settings_pg_style());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    tabs = new QTabWidget(this);
    tabs->setTabPosition(QTabWidget::North);
    tabs->setDocumentMode(true);
    tabs->tabBar()->setExpanding(true);
    tabs->tabBar()->setUsesScrollButtons(false);
    // The sheet draws the bar's lower line; the style's own base line lay as a
    // bright rule over the unselected tabs.
    tabs->tabBar()->setDrawBase(false);

    layout->addWidget(tabs);

    // Each tab is built straight in the tab widget's own page stack: a tab
    // moved there once built would have every widget polished again.
    QWidget* holder = tabs->findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
    general_tab = new GeneralSettings(database, holder);
    tabs->addTab(general_tab, QStringLiteral("General"));
    // Each further tab is a part of its own: the five at once are more than a frame's time.
    build_later(build,
                {[this, holder] { tabs->addTab(new DriversSettings(database, holder), QStringLiteral("Drivers")); },
                 [this, holder] {
                     restore_tab = new RestorePointSettings(database, holder);
                     connect(restore_tab, &RestorePointSettings::busy_changed, this, &Page::busy_changed);
                     tabs->addTab(restore_tab, QStringLiteral("Restore Point"));
                 },
                 [this, holder] { tabs->addTab(new ScheduleSettings(database, holder), QStringLiteral("Schedule")); },
                 [this, holder] {
                     tabs->addTab(new AboutSettings(holder), QStringLiteral("About"));
                     // Connected only now: the first tab becoming current while they were added starts nothing.
                     connect(tabs, &QTabWidget::currentChanged, this, &SettingsPage::on_tab_changed);
                 }});
}

void SettingsPage::on_tab_changed(int index) {
    // The Restore Point tab loads its list each time it becomes current.
    if (index == AppSettingsTabs::RESTORE) restore_tab->start_loading();
}

void SettingsPage::showEvent(QShowEvent* event) {
    Page::showEvent(event);
    // The store may have changed while the page was away (the first start's
    // consent answer comes after the page is built): a save must not undo it,
    // nor may the visit lose what the user changed and has not saved.
    general_tab->refresh_from_store();
    set_bottom_status(AppBottomMsgs::READY_STATUS);
}

}  // namespace quorvane
