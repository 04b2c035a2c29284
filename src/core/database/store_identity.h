#pragma once
// What the store needs from the machine: its passphrase, the hardware
// identifiers behind it, and the machine key functions. Each has the machine's
// own function as the default; tests inject their own.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/key_material.h"

namespace quorvane {

struct StoreIdentity {
    std::function<std::string()> passphrase;
    std::function<std::string()> os_machine_id;
    std::function<std::string()> windows_device_id;
    std::function<std::pair<std::string, std::string>()> system_uuid_and_cpu_id;

    // The running machine's identity.
    static StoreIdentity machine();
};

struct StoreKeyMaterial {
    // (protected private key blob, public key PEM); throws on failure.
    std::function<std::pair<std::string, std::string>()> generate_key_pair;
    // The private key behind a protected blob; throws on failure.
    std::function<PrivateKey(const std::string& blob)> decrypt_private_key;

    static StoreKeyMaterial machine();
};

// Location of the store file: the data folder joined with "system.bin".
std::filesystem::path DB_PATH();
// The fingerprint snapshot beside a store file: "system.fingerprint.json".
std::filesystem::path FINGERPRINT_SNAPSHOT_PATH(const std::filesystem::path& db = DB_PATH());

// Where a write-ahead log that did not belong to the store is kept:
// "system.mismatched-log.bak".
std::filesystem::path MISMATCHED_LOG_BACKUP_PATH(const std::filesystem::path& db);

// Every file the store keeps beside `db`: the store, its log and index, the
// snapshot, both backups with their side files and a set-aside log.
std::vector<std::filesystem::path> store_files(const std::filesystem::path& db);

struct StoreSettings {
    std::filesystem::path db_path;  // empty: DB_PATH()
    std::string key;                // empty: identity.passphrase()
    int max_connections = 10;
    double connection_acquire_timeout = 30.0;
    StoreIdentity identity;         // unset members: the machine's
    StoreKeyMaterial key_material;  // unset members: the machine's
};

}  // namespace quorvane
