#pragma once
// What each tool's intro screen shows and which page it builds.

#include <QString>
#include <functional>
#include <vector>

namespace quorvane {

class Page;
class Database;
class APIClient;
class BottomRibbon;

// Named arguments a page constructor may take beyond the three positional ones.
struct PageOptions {
    bool auto_start = false;
};

// A page constructor: (database, bottom_ribbon, api_client, named arguments) -> a new page.
using PageConstructor = std::function<Page*(Database*, BottomRibbon*, APIClient*, const PageOptions&)>;

enum class ToolPage { Scan, Backup, Restore, Cleaner };

// The pages live above this library, so the program registers their
// constructors at start; a configuration's `next_page` builds through them.
void register_tool_page(ToolPage tool, PageConstructor constructor);

struct IntroFeature {
    QString title;
    QString description;
    QString icon;
};

struct IntroConfig {
    PageConstructor next_page;
    QString title;
    QString button_text;
    QString center_image;
    std::vector<IntroFeature> left_features;
    std::vector<IntroFeature> right_features;
};

const IntroConfig& SCAN_CONFIG();
const IntroConfig& BACKUP_CONFIG();
const IntroConfig& RESTORE_CONFIG();
const IntroConfig& CLEANER_CONFIG();

}  // namespace quorvane
