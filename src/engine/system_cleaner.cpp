#include "engine/system_cleaner.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/environment.h"
#include "platform/recycle_bin.h"
#include "platform/windows_folders.h"

namespace quorvane {
namespace fs = std::filesystem;
namespace {

CleanerTarget fixed_target(const std::string& name, const std::string& windows_path) {
    return {name, windows_path, platform::windows_folder(windows_path)};
}

CleanerTarget temp_target() {
    if (auto folder = platform::cleanable_user_temp_folder())
        return {SystemCleaner::PRIVACY_SWEEP, platform::windows_path_text(*folder), folder};
    // A refused folder is still named, so the scan shows which one measured nothing.
    auto value = platform::environment_folder("TEMP");
    if (!value) value = platform::environment_folder("TMP");
    return {SystemCleaner::PRIVACY_SWEEP, value.value_or(""), std::nullopt};
}

struct BrowserPlace {
    const std::string& name;
    const char* base_variable;
    std::array<const char*, 5> parts;
};

// The profiles of a browser that keeps one cache per profile, each in "cache2".
template <class Fn>
std::int64_t sum_over_profiles(const fs::path& profiles, const StopRequested& stop, Fn per_cache) {
    std::int64_t total = 0;
    std::error_code ec;
    for (fs::directory_iterator it(profiles, ec), end; !ec && it != end; it.increment(ec)) {
        if (stop && stop()) break;
        total += per_cache(it->path() / "cache2");
    }
    return total;
}

}  // namespace

SystemCleaner::SystemCleaner()
    : targets_{fixed_target(JUNK_FILES, "C:\\Windows\\Temp"), temp_target(),
               fixed_target(MEMORY_DUMPS, "C:\\Windows\\Minidump"), fixed_target(WINDOWS_LOGS, "C:\\Windows\\Logs"),
               CleanerTarget{RECYCLE_BIN, RECYCLE_BIN, std::nullopt}} {}

std::int64_t SystemCleaner::get_folder_size(const fs::path& folder, const StopRequested& stop) const {
    return platform::folder_tree_size(folder, stop);
}

std::int64_t SystemCleaner::get_recycle_bin_size() const {
    const auto info = platform::query_recycle_bin(std::nullopt);
    return info ? info->size : 0;
}

std::int64_t SystemCleaner::clear_folder(const fs::path& folder, const StopRequested& stop) const {
    return platform::clear_folder_tree(folder, stop);
}

std::int64_t SystemCleaner::empty_recycle_bin() const {
    // Freed is what the bins no longer hold, so a bin item that stays counts nothing.
    const auto before = get_recycle_bin_size();
    platform::empty_recycle_bin(std::nullopt, platform::SHERB_NOCONFIRMATION | platform::SHERB_NOPROGRESSUI |
                                                  platform::SHERB_NOSOUND);
    return std::max<std::int64_t>(0, before - get_recycle_bin_size());
}

BrowserPaths SystemCleaner::get_browser_paths() const {
    static const std::array<BrowserPlace, 4> places{{
        {CHROME, "LOCALAPPDATA", {"Google", "Chrome", "User Data", "Default", "Cache"}},
        {EDGE, "LOCALAPPDATA", {"Microsoft", "Edge", "User Data", "Default", "Cache"}},
        {OPERA, "APPDATA", {"Opera Software", "Opera Stable", "Cache"}},
        {FIREFOX, "APPDATA", {"Mozilla", "Firefox", "Profiles"}},
    }};
    BrowserPaths present;
    for (const auto& place : places) {
        const auto base = platform::environment_folder(place.base_variable);
        if (!base) continue;
        fs::path folder(*base);
        for (const char* part : place.parts) {
            if (part) folder /= part;
        }
        std::error_code ec;
        if (fs::is_directory(folder, ec)) present.emplace_back(place.name, folder);
    }
    return present;
}

std::int64_t SystemCleaner::get_browser_cache_size(const std::string& name, const fs::path& path,
                                                   const StopRequested& stop) const {
    if (name != FIREFOX) return get_folder_size(path, stop);
    return sum_over_profiles(path, stop, [&](const fs::path& cache) { return get_folder_size(cache, stop); });
}

std::int64_t SystemCleaner::clean_browser_cache(const std::string& name, const fs::path& path,
                                                const StopRequested& stop) const {
    if (name != FIREFOX) return clear_folder(path, stop);
    return sum_over_profiles(path, stop, [&](const fs::path& cache) { return clear_folder(cache, stop); });
}

const CleanerTarget* SystemCleaner::find_target(const std::string& name) const {
    const auto it = std::find_if(targets_.begin(), targets_.end(), [&](const auto& t) { return t.name == name; });
    return it == targets_.end() ? nullptr : &*it;
}

namespace {

const fs::path* find_browser(const BrowserPaths& browsers, const std::string& name) {
    const auto it = std::find_if(browsers.begin(), browsers.end(), [&](const auto& b) { return b.first == name; });
    return it == browsers.end() ? nullptr : &it->second;
}

}  // namespace

template <class OnBin, class OnBrowser, class OnFolder>
std::int64_t SystemCleaner::by_item(const std::string& name, const BrowserPaths& browsers, OnBin on_bin,
                                    OnBrowser on_browser, OnFolder on_folder) const {
    // The recycle bin first: its entry in the targets names no folder.
    if (name == RECYCLE_BIN) return on_bin();
    if (const auto* folder = find_browser(browsers, name)) return on_browser(*folder);
    const auto* target = find_target(name);
    return target && target->folder ? on_folder(*target->folder) : 0;
}

std::int64_t SystemCleaner::item_size(const std::string& name, const BrowserPaths& browsers,
                                      const StopRequested& stop) const {
    return by_item(
        name, browsers, [&] { return get_recycle_bin_size(); },
        [&](const fs::path& folder) { return get_browser_cache_size(name, folder, stop); },
        [&](const fs::path& folder) { return get_folder_size(folder, stop); });
}

std::int64_t SystemCleaner::clean_item(const std::string& name, const BrowserPaths& browsers,
                                       const StopRequested& stop) const {
    return by_item(
        name, browsers, [&] { return empty_recycle_bin(); },
        [&](const fs::path& folder) { return clean_browser_cache(name, folder, stop); },
        [&](const fs::path& folder) { return clear_folder(folder, stop); });
}

std::int64_t SystemCleaner::clean_selected(const std::vector<std::string>& selected_items,
                                           const StopRequested& stop) const {
    const auto browsers = get_browser_paths();
    std::int64_t total = 0;
    for (const auto& name : selected_items) {
        if (stop && stop()) break;
        total += clean_item(name, browsers, stop);
    }
    return total;
}

std::string SystemCleaner::format_size(std::int64_t size) {
    static const std::array<const char*, 5> units{"B", "KB", "MB", "GB", "TB"};
    double value = static_cast<double>(size);
    std::size_t unit = 0;
    while (value >= 1024 && unit + 1 < units.size()) {
        value /= 1024;
        ++unit;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %s", value, units[unit]);
    return text;
}

}  // namespace quorvane
