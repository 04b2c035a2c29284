/*
 * Holds the intro-screen content of four tools and the table of page constructors behind their
 * `next_page`. Each configuration is built on the first call of its function, and later calls
 * return the same object. Its `next_page` keeps only the tool's tag and searches the table when it
 * is called. A configuration may therefore be fetched before its page is registered, but the
 * registration must come before `next_page` is used.
 */
#include "ui/intro_configs.h"

#include <map>
#include <stdexcept>
#include <string_view>

#include "base/assets.h"
#include "core/qt_text.h"
#include "ui/page.h"

namespace quorvane {

namespace {

// Being a function-local static, the map is ready on first use, even by a registration that runs
// during static initialisation. It has no lock, so registrations must not overlap with lookups.
std::map<ToolPage, PageConstructor>& registry() {
    static std::map<ToolPage, PageConstructor> constructors;
    return constructors;
}

// Captures the tag, not the constructor, so registering a tool again also changes what an already
// built configuration opens.
PageConstructor through_registry(ToolPage tool) {
    return [tool](Database* db, BottomRibbon* ribbon, APIClient* client, const PageOptions& options) -> Page* {
        const auto it = registry().find(tool);
        // The second test catches an empty function stored under the tag, so that case gives the
        // same error as a tool that was never registered.
        if (it == registry().end() || !it->second) throw std::logic_error("no page registered for this tool");
        return it->second(db, ribbon, client, options);
    };
}

}  // namespace

// Inserts or replaces: the last registration for a tool wins.
void register_tool_page(ToolPage tool, PageConstructor constructor) { registry()[tool] = std::move(constructor); }

// The values are matched to IntroConfig by position: constructor, title, button text, centre
// image, left features, right features. The three texts in the middle are all QString, so swapping
// two of them still compiles.
const IntroConfig& SCAN_CONFIG() {
    static const IntroConfig config{
        through_registry(ToolPage::Scan),
        "Scan System Drivers",
        "Start Driver Scan",
        to_qstring(assets::SCAN_PS_ICON),
        {{"Detect Outdated Drivers",
          "Scans your system to identify outdated, or incompatible drivers affecting performance and stability.",
          to_qstring(assets::SCAN_DE_ICON)},
         {"Automatic Driver Updates",
          "Quickly download and install latest driver versions to ensure your devices run at peak performance.",
          to_qstring(assets::SCAN_UG_ICON)}},
        {{"Improved System Stability",
          "Prevent crashes, freezes, and hardware malfunctions by keeping drivers up to date and optimized.",
          to_qstring(assets::SCAN_SE_ICON)},
         {"Enhanced Performance",
          "Ensure better hardware compatibility, and smoother overall system performance with updated drivers.",
          to_qstring(assets::SCAN_PE_ICON)}},
    };
    return config;
}

// The object lives until the program ends, so callers may keep the reference.
const IntroConfig& BACKUP_CONFIG() {
    static const IntroConfig config{
        through_registry(ToolPage::Backup),
        "Backup Your Drivers",
        "Start Driver Backup",
        to_qstring(assets::BACKUP_PS_ICON),
        {{"Rapid System Recovery",
          "Having driver backups allows quick restoration after crashes, failed updates, or BSODs.",
          to_qstring(assets::BACKUP_RE_ICON)},
         {"Simplified Reinstallation & Setup",
          "Backups let you restore all drivers at once after reinstalling Windows.",
          to_qstring(assets::BACKUP_IN_ICON)}},
        {{"Legacy & Hardware Protection", "Preserves drivers for older or unsupported devices.",
          to_qstring(assets::BACKUP_SH_ICON)},
         {"Security & Safe Functionality", "A verified driver backup safeguards against malware attacks.",
          to_qstring(assets::BACKUP_SE_ICON)}},
    };
    return config;
}

// Within a feature the order is title, description, icon, again all of one type and matched by
// position alone.
const IntroConfig& RESTORE_CONFIG() {
    static const IntroConfig config{
        through_registry(ToolPage::Restore),
        "Restore System Drivers",
        "Start Driver Restore",
        to_qstring(assets::RESTORE_PS_ICON),
        {{"One-Click Driver Restoration", "Quickly restore all backed-up drivers in a single operation.",
          to_qstring(assets::RESTORE_RE_ICON)},
         {"Recovery After System Failure", "Recover drivers instantly after crashes.",
          to_qstring(assets::RESTORE_RP_ICON)}},
        {{"Safe & Verified Backup Source", "Restore drivers only from your secure backup.",
          to_qstring(assets::RESTORE_BK_ICON)},
         {"Hardware Stability Assurance", "Ensure devices function properly after restoration.",
          to_qstring(assets::RESTORE_PC_ICON)}},
    };
    return config;
}

// The tag given to through_registry is the only link between these texts and the page they lead
// to; another tag would open another tool's page under this title.
const IntroConfig& CLEANER_CONFIG() {
    static const IntroConfig config{
        through_registry(ToolPage::Cleaner),
        "System Cleaner",
        "Start System Scan",
        to_qstring(assets::CLEANER_PS_ICON),
        {{"Deep Temporary File Cleanup",
          "Removes Windows & User temporary files, freeing up valuable disk space and improving system.",
          to_qstring(assets::CLEANER_BR_ICON)},
         {"Memory Dump & Log Removal",
          "Clears outdated memory dumps and system logs, reducing clutter and keeping your system organized.",
          to_qstring(assets::CLEANER_DA_ICON)}},
        {{"SBrowser Cache Cleaninge",
          "Removes browser cache, cookies, and temporary browsing data to enhance privacy and improve browsing.",
          to_qstring(assets::CLEANER_CL_ICON)},
         {"Improved System Optimization",
          "Removes unnecessary system clutter to maintain optimal performance and system stability.",
          to_qstring(assets::CLEANER_EF_ICON)}},
    };
    return config;
}

}  // namespace quorvane
