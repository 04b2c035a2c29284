#include "core/database/store_identity.h"

#include "base/app_state.h"
#include "core/machine_identity.h"

namespace quorvane {

StoreIdentity StoreIdentity::machine() {
    StoreIdentity identity;
    identity.passphrase = [] { return RAW_UUID(); };
    identity.os_machine_id = [] { return get_os_machine_id(); };
    identity.windows_device_id = [] { return get_windows_device_id(); };
    identity.system_uuid_and_cpu_id = [] { return get_system_uuid_and_cpu_id(); };
    return identity;
}

StoreKeyMaterial StoreKeyMaterial::machine() {
    StoreKeyMaterial material;
    material.generate_key_pair = [] { return quorvane::generate_key_pair(RAW_ENTROPY()); };
    material.decrypt_private_key = [](const std::string& blob) {
        return quorvane::decrypt_private_key(blob, RAW_ENTROPY());
    };
    return material;
}

std::filesystem::path DB_PATH() { return std::filesystem::path(AppConstants::APP_PATH) / AppConstants::APP_DB_NAME; }

std::filesystem::path FINGERPRINT_SNAPSHOT_PATH(const std::filesystem::path& db) {
    return std::filesystem::path(db).replace_extension(".fingerprint.json");
}

std::filesystem::path MISMATCHED_LOG_BACKUP_PATH(const std::filesystem::path& db) {
    return std::filesystem::path(db).replace_extension(".mismatched-log.bak");
}

std::vector<std::filesystem::path> store_files(const std::filesystem::path& db) {
    std::vector<std::filesystem::path> files;
    for (const char* extension : {"", ".corrupt.bak", ".reprovisioned.bak"}) {
        std::filesystem::path base = db;
        if (*extension) base.replace_extension(extension);
        for (const char* side : {"", "-wal", "-shm"}) files.push_back(base.string() + side);
    }
    files.push_back(FINGERPRINT_SNAPSHOT_PATH(db));
    files.push_back(MISMATCHED_LOG_BACKUP_PATH(db));
    return files;
}

}  // namespace quorvane
