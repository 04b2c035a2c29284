#pragma once
// Shared pieces of the store tests: a machine whose identifiers the test sets,
// a capture of the log lines, and raw access to a store file.

#include <openssl/evp.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/database/database.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace quorvane::test {

struct FakeMachine {
    std::string passphrase = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
    std::string machine_guid = "4c4c4544-0042-3510-8052-b4c04f4e3732";
    std::string device_id = "{A1B2C3D4-0000-1111-2222-333344445555}";
    std::string system_uuid = "03000200-0400-0500-0006-000700080009";
    std::string cpu_id = "BFEBFBFF000906EA";

    StoreIdentity identity() {
        StoreIdentity id;
        id.passphrase = [this] { return passphrase; };
        id.os_machine_id = [this] { return machine_guid; };
        id.windows_device_id = [this] { return device_id; };
        id.system_uuid_and_cpu_id = [this] { return std::make_pair(system_uuid, cpu_id); };
        return id;
    }
};

// Key functions that make recognisable values without touching the machine.
inline StoreKeyMaterial fake_key_material(int* generated = nullptr) {
    StoreKeyMaterial material;
    material.generate_key_pair = [generated] {
        const int n = generated ? ++*generated : 1;
        return std::make_pair("protected-private-" + std::to_string(n), "public-pem-" + std::to_string(n));
    };
    material.decrypt_private_key = [](const std::string& blob) -> PrivateKey {
        if (blob.rfind("protected-private-", 0) != 0) throw std::runtime_error("blob does not unprotect");
        return PrivateKey(EVP_PKEY_new());
    };
    return material;
}

inline StoreSettings settings_for(const std::filesystem::path& db, FakeMachine& machine,
                                  StoreKeyMaterial keys = fake_key_material()) {
    StoreSettings settings;
    settings.db_path = db;
    settings.identity = machine.identity();
    settings.key_material = std::move(keys);
    return settings;
}

// True when a line logged at `level` ("warning", "error", "critical") holds `part`.
inline bool logged(const LogCapture& logs, const std::string& level, const std::string& part = "") {
    std::istringstream lines(logs.text());
    const std::string prefix = "[" + level + "] ";
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(prefix, 0) == 0 && line.find(part, prefix.size()) != std::string::npos) return true;
    return false;
}

// A raw connection to a store file, for setting up and inspecting it.
inline std::unique_ptr<Connection> raw_open(const std::filesystem::path& db, const std::string& key) {
    auto connection = Connection::open(db.string(), false);
    if (!key.empty()) connection->key(key);
    return connection;
}

inline std::vector<std::string> schema_names(Connection& connection) {
    std::vector<std::string> names;
    for (const auto& row : connection.query("SELECT name FROM sqlite_master ORDER BY name"))
        names.push_back(*sql_text(row[0]));
    return names;
}

inline std::int64_t count_rows(Connection& connection, const std::string& table) {
    return std::get<std::int64_t>(connection.query("SELECT count(*) FROM " + table)[0][0]);
}

}  // namespace quorvane::test
