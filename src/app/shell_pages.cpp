#include "app/shell_pages.h"

#include "pages/backup_page.h"
#include "pages/cleaner_page.h"
#include "pages/overview_page.h"
#include "pages/placeholder_page.h"
#include "pages/restore_page.h"
#include "pages/scan_page.h"
#include "pages/settings_page.h"
#include "ui/intro_configs.h"

namespace quorvane {

void register_shell_pages() {
    register_tool_page(ToolPage::Scan, [](Database* db, BottomRibbon* ribbon, APIClient* client, const PageOptions& o) {
        return make_scan_page(db, ribbon, client, o.auto_start);
    });
    register_tool_page(ToolPage::Backup,
                       [](Database* db, BottomRibbon* ribbon, APIClient* client, const PageOptions&) -> Page* {
                           return new BackupPage(db, ribbon, client);
                       });
    register_tool_page(ToolPage::Restore,
                       [](Database* db, BottomRibbon* ribbon, APIClient* client, const PageOptions&) -> Page* {
                           return new RestorePage(db, ribbon, client);
                       });
    register_tool_page(ToolPage::Cleaner,
                       [](Database* db, BottomRibbon* ribbon, APIClient* client, const PageOptions&) -> Page* {
                           return new CleanerPage(db, ribbon, client);
                       });
}

OverviewPage* make_overview_page(Database* database, BottomRibbon* bottom_ribbon, APIClient* api_client) {
    return new OverviewPage(database, bottom_ribbon, api_client);
}

Page* make_settings_page(Database* database, BottomRibbon* bottom_ribbon) {
    return new SettingsPage(database, bottom_ribbon);
}

Page* make_scan_page(Database* database, BottomRibbon* bottom_ribbon, APIClient* api_client, bool auto_start) {
    return new ScanPage(database, bottom_ribbon, api_client, auto_start);
}

}  // namespace quorvane
