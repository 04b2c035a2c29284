#include "app/page_table.h"

#include <QStackedWidget>

#include <algorithm>

#include "base/app_state.h"
#include "base/assets.h"
#include "base/ipc_protocol.h"
#include "core/database/database.h"
#include "pages/backup_page.h"
#include "pages/cleaner_page.h"
#include "pages/overview_page.h"
#include "pages/restore_page.h"
#include "pages/scan_page.h"
#include "pages/settings_page.h"
#include "ui/pre_screen.h"

namespace quorvane {

namespace {

// A page built from the three services; named arguments go to pages that take them.
template <class P>
PageConstructor construct() {
    return [](Database* db, BottomRibbon* ribbon, APIClient* client, const PageOptions&) -> Page* {
        return new P(db, ribbon, client);
    };
}

std::vector<PageEntry> make_table() {
    std::vector<PageEntry> table{
        {.slot = AppPages::OVERVIEW,
         .label = "Overview",
         .icon = assets::HOME_ICON_24,
         // Built in parts, a turn each: the whole page at once is more than a frame's time.
         .page = [](Database* db, BottomRibbon* ribbon, APIClient* client, const PageOptions&) -> Page* {
             return new OverviewPage(db, ribbon, client, nullptr, Page::Build::InParts);
         }},
        {.slot = AppPages::SCAN,
         .label = "Scan",
         .icon = assets::SCAN_ICON_24,
         .page = [](Database* db, BottomRibbon* ribbon, APIClient* client, const PageOptions& o) -> Page* {
             return new ScanPage(db, ribbon, client, o.auto_start);
         },
         .intro = SlotIntro::UntilFirstScan,
         .intro_config = SCAN_CONFIG,
         .tool = ToolPage::Scan,
         .tray_actions = {IpcProtocol::TRAY_ACTION_SCAN_SUMMARY}},
        {.slot = AppPages::BACKUP,
         .label = "Backup",
         .icon = assets::BACKUP_ICON_24,
         .page = construct<BackupPage>(),
         .intro = SlotIntro::Always,
         .intro_config = BACKUP_CONFIG,
         .tool = ToolPage::Backup,
         .tray_actions = {IpcProtocol::TRAY_ACTION_BACKUP}},
        {.slot = AppPages::RESTORE,
         .label = "Restore",
         .icon = assets::RESTORE_ICON_24,
         .page = construct<RestorePage>(),
         .intro = SlotIntro::Always,
         .intro_config = RESTORE_CONFIG,
         .tool = ToolPage::Restore},
        {.slot = AppPages::CLEANER,
         .label = "Cleaner",
         .icon = assets::CLEANER_ICON_24,
         .page = construct<CleanerPage>(),
         .intro = SlotIntro::Always,
         .intro_config = CLEANER_CONFIG,
         .tool = ToolPage::Cleaner},
        {.slot = AppPages::SETTINGS,
         .label = "Settings",
         .icon = assets::SETTINGS_ICON_24,
         // Built in the stack: moved there once built, its five tabs would be polished again;
         // and a tab a turn.
         .page = [](Database* db, BottomRibbon* ribbon, APIClient*, const PageOptions& o) -> Page* {
             return new SettingsPage(db, ribbon, o.parent, Page::Build::InParts);
         },
         .menu_routes = {{"Settings", AppSettingsTabs::GENERAL}, {"About Us", AppSettingsTabs::ABOUT}},
         .tray_actions = {IpcProtocol::TRAY_ACTION_SETTINGS}},
    };
    // A slot is its place in the table: the stack and the navigation column both count on it.
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].slot != static_cast<int>(i)) throw std::logic_error("page table out of slot order");
    }
    return table;
}

}  // namespace

const std::vector<PageEntry>& page_table() {
    static const std::vector<PageEntry> table = make_table();
    return table;
}

Page* build_slot(const PageEntry& entry, const SlotServices& s) {
    const bool intro = entry.intro == SlotIntro::Always ||
                       (entry.intro == SlotIntro::UntilFirstScan && !(s.database && s.database->get_latest_scan_id()));
    if (intro && entry.intro_config) {
        return new PreScreen(s.stack, entry.intro_config(), s.database, s.bottom_ribbon, s.api_client);
    }
    return entry.page(s.database, s.bottom_ribbon, s.api_client, {.parent = s.stack});
}

void register_shell_pages() {
    for (const PageEntry& entry : page_table()) {
        if (entry.tool) register_tool_page(*entry.tool, entry.page);
    }
}

std::optional<int> tray_route(int action) {
    for (const PageEntry& entry : page_table()) {
        if (std::ranges::find(entry.tray_actions, action) != entry.tray_actions.end()) return entry.slot;
    }
    return std::nullopt;
}

std::optional<MenuTarget> menu_route(std::string_view entry_text) {
    for (const PageEntry& entry : page_table()) {
        for (const MenuRoute& route : entry.menu_routes) {
            if (route.entry == entry_text) return MenuTarget{entry.slot, route.tab};
        }
    }
    return std::nullopt;
}

}  // namespace quorvane
