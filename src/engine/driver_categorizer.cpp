#include "engine/driver_categorizer.h"

#include <unordered_map>

namespace quorvane {

Driver& DriverCategorizer::assign_category(Driver& driver) {
    std::string category = OTHER_CATEGORY;
    if (driver.pnp_class) {
        const auto it = CATEGORY_MAP.find(*driver.pnp_class);
        if (it != CATEGORY_MAP.end()) category = it->second;
    }
    driver.icon = get_category_icon(category);
    driver.category = std::move(category);
    return driver;
}

std::string DriverCategorizer::get_category_icon(const std::string& category) {
    const auto it = ICON_MAP.find(category);
    return it != ICON_MAP.end() ? it->second : DEFAULT_CATEGORY_ICON;
}

CategoryGroups DriverCategorizer::categorize_list(std::vector<Driver>& drivers) {
    CategoryGroups groups;
    std::unordered_map<std::string, size_t> index;
    for (Driver& driver : drivers) {
        assign_category(driver);
        const auto [it, added] = index.try_emplace(*driver.category, groups.size());
        if (added) groups.emplace_back(*driver.category, std::vector<Driver>{});
        groups[it->second].second.push_back(driver);
    }
    return groups;
}

}  // namespace quorvane
