#include "platform/recycle_bin.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/folder_tree.h"
#include "platform/host_root.h"
#include "platform/windows_folders.h"

namespace quorvane::platform {
namespace fs = std::filesystem;
namespace {

// The drive roots a call concerns: one ("c:" and "C:\" both name C:), or all;
// empty when the drive does not exist.
std::vector<std::string> bins_of(const std::optional<std::string>& drive_root) {
    auto roots = drive_roots();
    if (!drive_root) return roots;
    const std::string& given = *drive_root;
    if (given.size() < 2 || given[1] != ':' || given.size() > 3 || (given.size() == 3 && given[2] != '\\')) return {};
    const std::string wanted = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(given[0])))) +
                               ":\\";
    if (std::find(roots.begin(), roots.end(), wanted) == roots.end()) return {};
    return {wanted};
}

std::optional<fs::path> bin_folder(const std::string& drive_root) {
    return windows_folder(drive_root + "$Recycle.Bin");
}

std::int64_t entry_count(const fs::path& folder) {
    std::error_code ec;
    std::int64_t n = 0;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) ++n;
    return n;
}

void record_call(const std::optional<std::string>& drive_root, unsigned flags) {
    const auto root = simulated_root();
    if (!root) return;
    nlohmann::json call{{"call", "empty"}, {"root", nullptr}, {"flags", flags}};
    if (drive_root) call["root"] = *drive_root;
    std::ofstream(*root / "recycle_bin.log", std::ios::app) << call.dump() << '\n';
}

}  // namespace

std::optional<RecycleBinInfo> query_recycle_bin(const std::optional<std::string>& drive_root) {
    const auto roots = bins_of(drive_root);
    if (roots.empty()) return std::nullopt;
    RecycleBinInfo info;
    for (const auto& root : roots) {
        const auto bin = bin_folder(root);
        if (!bin) return std::nullopt;
        info.size += folder_tree_size(*bin);
        info.items += entry_count(*bin);
    }
    return info;
}

bool empty_recycle_bin(const std::optional<std::string>& drive_root, unsigned flags) {
    const auto roots = bins_of(drive_root);
    if (roots.empty()) return false;
    record_call(drive_root, flags);
    bool all_empty = true;
    for (const auto& root : roots) {
        const auto bin = bin_folder(root);
        if (!bin) return false;
        clear_folder_tree(*bin);
        if (entry_count(*bin) != 0) all_empty = false;
    }
    return all_empty;
}

}  // namespace quorvane::platform
