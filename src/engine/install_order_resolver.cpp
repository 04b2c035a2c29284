#include "engine/install_order_resolver.h"

#include <algorithm>

namespace quorvane {

std::vector<UpdateRecord> InstallOrderResolver::sort_drivers(const std::vector<UpdateRecord>& records) {
    auto rank = [](const UpdateRecord& record) {
        if (!record.category) return DEFAULT_RANK;
        const auto it = PRIORITY.find(*record.category);
        return it == PRIORITY.end() ? DEFAULT_RANK : it->second;
    };
    std::vector<UpdateRecord> sorted = records;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const UpdateRecord& a, const UpdateRecord& b) { return rank(a) < rank(b); });
    return sorted;
}

}  // namespace quorvane
