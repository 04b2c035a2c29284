#pragma once
// The system cleaner: measures and frees the fixed temporary, dump and log
// folders, the recycle bins and the browsers' caches. Never throws, never logs:
// a place that cannot be read or emptied only counts less.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/folder_tree.h"

namespace quorvane {

// One item of the cleaner: its name, the place shown for it, and its folder on this
// machine (nothing for the recycle bin, or when the folder is not one that may be emptied).
struct CleanerTarget {
    std::string name;
    std::string folder_text;
    std::optional<std::filesystem::path> folder;
};

// Item names with their folders, in their fixed order.
using BrowserPaths = std::vector<std::pair<std::string, std::filesystem::path>>;
// Item names with their sizes in bytes, in item order.
using CleanerSizes = std::vector<std::pair<std::string, std::int64_t>>;

using platform::StopRequested;

class SystemCleaner {
public:
    static inline const std::string JUNK_FILES = "Junk File Clean";
    static inline const std::string PRIVACY_SWEEP = "Privacy Sweep";
    static inline const std::string MEMORY_DUMPS = "Memory Dumps";
    static inline const std::string WINDOWS_LOGS = "Windows Logs";
    static inline const std::string RECYCLE_BIN = "Recycle Bin";
    static inline const std::string CHROME = "Google Chrome";
    static inline const std::string EDGE = "Microsoft Edge";
    static inline const std::string OPERA = "Opera";
    static inline const std::string FIREFOX = "Mozilla Firefox";

    // Looks up the user's temporary folder now.
    SystemCleaner();

    const std::vector<CleanerTarget>& targets() const { return targets_; }

    std::int64_t get_folder_size(const std::filesystem::path& folder, const StopRequested& stop = {}) const;
    // The bins of every drive: the ones empty_recycle_bin empties.
    std::int64_t get_recycle_bin_size() const;
    // Deletes the folder's contents, keeps the folder; the bytes really removed.
    std::int64_t clear_folder(const std::filesystem::path& folder, const StopRequested& stop = {}) const;
    // Empties the bins of every drive; the bytes that went.
    std::int64_t empty_recycle_bin() const;

    // The browsers whose cache folder exists now, in table order.
    BrowserPaths get_browser_paths() const;
    std::int64_t get_browser_cache_size(const std::string& name, const std::filesystem::path& path,
                                        const StopRequested& stop = {}) const;
    std::int64_t clean_browser_cache(const std::string& name, const std::filesystem::path& path,
                                     const StopRequested& stop = {}) const;

    // Measures one item: a target or one of `browsers`; 0 for any other name.
    std::int64_t item_size(const std::string& name, const BrowserPaths& browsers, const StopRequested& stop = {}) const;
    // Frees one item by the same rule; the bytes freed.
    std::int64_t clean_item(const std::string& name, const BrowserPaths& browsers,
                            const StopRequested& stop = {}) const;
    // Frees the named items in order; names of no item are skipped.
    std::int64_t clean_selected(const std::vector<std::string>& selected_items, const StopRequested& stop = {}) const;

    // "0.00 B", "1.50 KB", ... in steps of 1024 up to TB.
    static std::string format_size(std::int64_t size);

private:
    const CleanerTarget* find_target(const std::string& name) const;
    // The one rule that tells an item's kind: the recycle bin, a present browser, a target.
    template <class OnBin, class OnBrowser, class OnFolder>
    std::int64_t by_item(const std::string& name, const BrowserPaths& browsers, OnBin on_bin, OnBrowser on_browser,
                         OnFolder on_folder) const;

    std::vector<CleanerTarget> targets_;
};

}  // namespace quorvane
