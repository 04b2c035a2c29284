#pragma once
// A real encrypted store for the page tests, in a simulated user's home, with
// the first run's settings in it.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database/database.h"
#include "support/simulated_user.h"

namespace quorvane::test {

struct PageStore {
    PageStore() {
        user.env().set("HOME", user.profile.string());
        user.env().set("XDG_CONFIG_HOME", (user.root / "config").string());
        StoreSettings settings;
        settings.db_path = user.root / "data" / "system.bin";
        store = std::make_unique<Database>(settings);
        CreateInitialSettings(*store);
    }
    ~PageStore() { store->close(); }

    // Active driver rows of the scan, one per update status given.
    void add_drivers(std::int64_t scan_id, const std::vector<std::string>& update_statuses) {
        std::vector<nlohmann::json> rows;
        for (const auto& status : update_statuses) {
            const std::string id = "DEV-" + std::to_string(next_id_++);
            rows.push_back({{"driver_id", id},
                            {"hardware_id", nullptr},
                            {"device_name", "Device " + id},
                            {"installed_version", "1.0"},
                            {"latest_version", "2.0"},
                            {"driver_date", nullptr},
                            {"publisher", nullptr},
                            {"update_date", nullptr},
                            {"update_status", status}});
        }
        store->bulk_upsert_drivers(rows, scan_id);
    }

    SimulatedUser user;
    std::unique_ptr<Database> store;

private:
    int next_id_ = 0;
};

}  // namespace quorvane::test
