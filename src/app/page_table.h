#pragma once
// The window's pages, each declared once: its slot (its place in the table,
// also its row in the navigation column), its navigation entry, how the
// slot's widget is built, and the menu entries and tray actions that open it.
// The window, the navigation column, the right menu panel and the tray
// dispatch all read this table.

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "ui/intro_configs.h"

class QStackedWidget;

namespace quorvane {

// What a slot's widget is built with.
struct SlotServices {
    QStackedWidget* stack = nullptr;
    Database* database = nullptr;
    BottomRibbon* bottom_ribbon = nullptr;
    APIClient* api_client = nullptr;
};

// Whether the slot shows the tool's intro screen in place of the page.
enum class SlotIntro { None, Always, UntilFirstScan };

// A right-menu entry (by its text) that opens the page, on a tab or on none (-1).
struct MenuRoute {
    std::string_view entry{};
    int tab = -1;
};

struct PageEntry {
    int slot = 0;  // its AppPages value
    std::string_view label{};
    std::string_view icon{};
    PageConstructor page{};
    // The intro screen of a tool page, which builds the page through `tool`.
    SlotIntro intro = SlotIntro::None;
    const IntroConfig& (*intro_config)() = nullptr;
    std::optional<ToolPage> tool{};
    std::vector<MenuRoute> menu_routes{};
    // Tray actions that show the slot at once.
    std::vector<int> tray_actions{};
};

// In slot order.
const std::vector<PageEntry>& page_table();

// The slot's widget: the page itself or its tool's intro screen.
Page* build_slot(const PageEntry& entry, const SlotServices& services);

// Registers the tool pages that intro screens build; safe to call more than once.
void register_shell_pages();

// The slot a tray action shows at once, if any.
std::optional<int> tray_route(int action);

struct MenuTarget {
    int slot = 0;
    int tab = -1;
};
// Where a right-menu entry leads, if it opens a page.
std::optional<MenuTarget> menu_route(std::string_view entry);

}  // namespace quorvane
