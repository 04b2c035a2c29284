#include "engine/install_order_resolver.h"

#include <algorithm>

#include "engine/update_callbacks.h"

namespace quorvane {

std::vector<nlohmann::json> InstallOrderResolver::sort_drivers(const std::vector<nlohmann::json>& records) {
    auto rank = [](const nlohmann::json& record) {
        if (!record.is_object() || !record.contains("category") || !record["category"].is_string()) return DEFAULT_RANK;
        const auto it = PRIORITY.find(record["category"].get<std::string>());
        return it == PRIORITY.end() ? DEFAULT_RANK : it->second;
    };
    std::vector<nlohmann::json> sorted = records;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const nlohmann::json& a, const nlohmann::json& b) { return rank(a) < rank(b); });
    return sorted;
}

}  // namespace quorvane
