#pragma once
// The order in which an update run starts its downloads: by device category.

#include <map>
#include <string>
#include <vector>

#include "engine/update_record.h"

namespace quorvane {

class InstallOrderResolver {
public:
    static inline const std::map<std::string, int> PRIORITY{
        {"Chipset", 1}, {"System Devices", 1}, {"Storage", 2},   {"Graphics", 3},
        {"Display", 3}, {"Network", 4},        {"Bluetooth", 5}, {"Audio", 6},
    };
    static constexpr int DEFAULT_RANK = 99;

    // Stable: records of equal rank keep their order.
    static std::vector<UpdateRecord> sort_drivers(const std::vector<UpdateRecord>& records);
};

}  // namespace quorvane
