#pragma once
// Store settings with a fixed identity, so a store file made by one process of
// a test opens in another.

#include <filesystem>
#include <string>
#include <utility>

#include "core/database/store_identity.h"

namespace quorvane::test {

inline StoreSettings fixed_store(const std::filesystem::path& db_path) {
    StoreSettings settings;
    settings.db_path = db_path;
    settings.identity.passphrase = [] { return std::string(64, 'a'); };
    settings.identity.os_machine_id = [] { return std::string("4c4c4544-0042-3510-8052-b4c04f4e3732"); };
    settings.identity.windows_device_id = [] { return std::string("{A1B2C3D4-0000-1111-2222-333344445555}"); };
    settings.identity.system_uuid_and_cpu_id = [] {
        return std::make_pair(std::string("03000200-0400-0500-0006-000700080009"), std::string("BFEBFBFF000906EA"));
    };
    return settings;
}

}  // namespace quorvane::test
