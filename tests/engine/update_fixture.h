#pragma once
// The parts an update run meets, all real: the simulated tools on PATH, the
// reference backend serving a catalogue built for the test, an enrolled
// backend client and an encrypted store.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/api_paths.h"
#include "core/api_client.h"
#include "core/database/database.h"
#include "core/memory_client_store.h"
#include "support/backend_fixture.h"
#include "support/driver_packages.h"
#include "support/sim_root.h"
#include "support/temp_dir.h"
#include "update_records_fixture.h"
#include "support/scoped_env.h"

namespace quorvane::test {

using CatalogueEntries = std::vector<std::pair<nlohmann::json, std::filesystem::path>>;

// Builds the catalogue in `folder` before the backend that serves it starts.
struct CatalogueFolder {
    TempDir folder;
    explicit CatalogueFolder(const std::function<CatalogueEntries(const std::filesystem::path& work)>& build) {
        write_catalogue(folder / "catalogue", build(folder / "work"));
    }
    std::string path() const { return (folder / "catalogue").string(); }
    std::filesystem::path package(const std::string& name) const { return folder / "catalogue" / "packages" / name; }
};

class UpdateParts {
public:
    explicit UpdateParts(const std::function<CatalogueEntries(const std::filesystem::path& work)>& build)
        : catalogue(build), backend({"--catalogue", catalogue.path()}) {
        sim.activate();
        env.set("HOME", home.path().string());
        env.set("XDG_CONFIG_HOME", (home / "config").string());
        keys.make_keys();
        client.set_min_request_interval(0);
        const auto answer = client.post(
            ApiPaths::ADD_MACHINE_ENDPOINT,
            nlohmann::ordered_json{{"public_key", *keys.public_pem}, {"machine_uuid", std::string(64, 'f')}});
        EXPECT_TRUE(answer.ok) << answer.body.dump();
        if (answer.ok) keys.key_id = answer.body["machine_id"].get<std::string>();
    }

    // The update record the backend gives for a catalogue package.
    nlohmann::json record_of(const std::string& file_name, const std::string& device_id, const std::string& name,
                             const std::string& version, const std::string& category = "Other") const {
        return package_record(catalogue.package(file_name), device_id, name, version, category);
    }

    std::vector<Row> rows(const std::vector<std::string>& columns, const std::string& table) {
        return store.fetch_pending_logs(columns, table);
    }

    SimRoot sim;
    TempDir home;
    ScopedEnv env;
    CatalogueFolder catalogue;
    BackendProcess backend;
    MemoryClientStore keys;
    APIClient client{backend.client_base(), keys, backend.ca_bundle()};
    Database store{[this] {
        StoreSettings settings;
        settings.db_path = home / "data" / "system.bin";
        return settings;
    }()};
};

// Devices of the sample machine, with the hardware id their packages name.
struct SampleDevice {
    std::string device_id;
    std::string hardware_id;
    std::string name;
};
inline const SampleDevice WIFI{"PCI\\VEN_8086&DEV_2723&SUBSYS_00848086&REV_1A\\4&1D5B2C7E&0&00E4",
                               "PCI\\VEN_8086&DEV_2723&SUBSYS_00848086&REV_1A", "Intel(R) Wi-Fi 6 AX200 160MHz"};
inline const SampleDevice GRAPHICS{"PCI\\VEN_8086&DEV_3E92&SUBSYS_86941043&REV_00\\3&11583659&0&10",
                                   "PCI\\VEN_8086&DEV_3E92&SUBSYS_86941043&REV_00", "Intel(R) UHD Graphics 630"};

}  // namespace quorvane::test
