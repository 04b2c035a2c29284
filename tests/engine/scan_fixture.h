#pragma once
// Scanner tests run the real simulated tools in a simulated root.

#include "engine/driver_scanner.h"
#include "support/sim_root.h"

namespace quorvane::test {

// A device of a generated machine: fully known to every bulk query.
inline nlohmann::json sim_device(int i) {
    char id[64];
    std::snprintf(id, sizeof id, "PCI\\VEN_8086&DEV_%04X\\3&11583659&0&%02X", i, i % 256);
    return {{"device_id", id},
            {"device_name", "Device " + std::to_string(i)},
            {"class", "System"},
            {"driver_version", "1.0." + std::to_string(i)},
            {"driver_date", 1618272000000LL},
            {"provider", "Intel"},
            {"manufacturer", "Intel"},
            {"inf_name", "oem" + std::to_string(i) + ".inf"},
            {"hardware_ids", {std::string(id).substr(0, 21)}},
            {"compatible_ids", nlohmann::json::array()}};
}

}  // namespace quorvane::test
