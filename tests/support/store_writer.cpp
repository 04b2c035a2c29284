// Writes to a store and then stops in the middle of a transaction, so tests
// can kill it there: store_writer <store> <passphrase> <ready file> <rows>.

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "core/database/database.h"

// The exit code tells a caller why no ready file appeared: 2 for a wrong argument count, 3 for a
// store that opened in fallback mode.
int main(int argc, char** argv) {
    if (argc != 5) return 2;
    quorvane::StoreSettings settings;
    settings.db_path = argv[1];
    settings.key = argv[2];
    // Fixed identity values take the place of readings from the host, so another process that
    // supplies the same ones presents the same machine on any computer.
    settings.identity.os_machine_id = [] { return std::string("writer-guid"); };
    settings.identity.windows_device_id = [] { return std::string("writer-device"); };
    settings.identity.system_uuid_and_cpu_id = [] { return std::make_pair(std::string("uuid"), std::string("cpu")); };
    quorvane::Database store(std::move(settings));
    if (store.is_fallback_mode()) return 3;
    const int rows = std::stoi(argv[4]);
    for (int i = 0; i < rows; ++i) store.log_system_event("committed " + std::to_string(i), "INFO");
    std::vector<nlohmann::json> batch;
    for (int i = 0; i < 200; ++i)
        batch.push_back({{"driver_id", "UNCOMMITTED-" + std::to_string(i)},
                         {"hardware_id", nullptr},
                         {"device_name", std::string(300, 'n')},
                         {"installed_version", "1"},
                         {"latest_version", "2"},
                         {"driver_date", nullptr},
                         {"publisher", nullptr},
                         {"update_date", nullptr}});
    for (const auto& driver : batch) store.upsert_driver(driver, 1);
    store.connection().execute("UPDATE system_logs SET error_message = 'changed, never committed'");
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the sleep starts. It follows the last store write, so a test that waits for it kills the
    // process with the batch still pending.
    std::ofstream(argv[3]) << "ready";
    std::this_thread::sleep_for(std::chrono::minutes(2));
    return 0;
}
