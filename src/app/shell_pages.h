#pragma once
// The page constructors the shell knows: each slot's page, or its placeholder
// until that page exists.

namespace quorvane {

class APIClient;
class BottomRibbon;
class OverviewPage;
class Database;
class Page;

// Registers the tool pages that intro screens build; safe to call more than once.
void register_shell_pages();

OverviewPage* make_overview_page(Database* database, BottomRibbon* bottom_ribbon, APIClient* api_client);
Page* make_settings_page(Database* database, BottomRibbon* bottom_ribbon);
Page* make_scan_page(Database* database, BottomRibbon* bottom_ribbon, APIClient* api_client, bool auto_start);

}  // namespace quorvane
