#pragma once
// Shared by the benchmarks that fill an encrypted store: a fresh folder, the
// store's settings with a fixed key and machine identity, and driver rows of
// the shape a scan writes.

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "core/database/database.h"

namespace quorvane::bench {

inline std::filesystem::path fresh_folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qrvn-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

inline StoreSettings store_settings(const std::filesystem::path& folder) {
    StoreSettings settings;
    settings.db_path = folder / "system.bin";
    settings.key = std::string(64, 'a');
    settings.identity.os_machine_id = [] { return std::string("bench"); };
    settings.identity.windows_device_id = [] { return std::string("bench"); };
    settings.identity.system_uuid_and_cpu_id = [] { return std::make_pair(std::string("b"), std::string("b")); };
    return settings;
}

// Row `i`; every fourth one is outdated.
inline nlohmann::json driver_row(int i) {
    const std::string id = "PCI\\VEN_8086&DEV_" + std::to_string(1000 + i) + "\\3&11583659&0&" + std::to_string(i);
    return {{"driver_id", id},
            {"device_id", id},
            {"hardware_id", "PCI\\VEN_8086&DEV_" + std::to_string(1000 + i)},
            {"device_name", "Intel(R) Device Controller " + std::to_string(i)},
            {"category", i % 3 ? "Graphics" : "Audio inputs and outputs"},
            {"installed_version", "31.0.101." + std::to_string(i)},
            {"latest_version", "31.0.102." + std::to_string(i)},
            {"driver_date", "12-04-2024"},
            {"publisher", "Intel Corporation"},
            {"update_date", "01-06-2024"},
            {"update_status", i % 4 ? "upto_date" : "outdated"},
            {"status", "active"}};
}

}  // namespace quorvane::bench
