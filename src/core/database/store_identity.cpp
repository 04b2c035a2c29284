#include "core/database/store_identity.h"

#include <stdexcept>

#include "base/app_state.h"

namespace quorvane {
namespace {

[[noreturn]] void unavailable(const char* what) {
    throw std::runtime_error(std::string(what) + " is not available in this build");
}

}  // namespace

StoreIdentity StoreIdentity::machine() {
    StoreIdentity identity;
    identity.passphrase = []() -> std::string { unavailable("The machine passphrase"); };
    identity.os_machine_id = []() -> std::string { unavailable("The machine id reader"); };
    identity.windows_device_id = []() -> std::string { unavailable("The device id reader"); };
    identity.system_uuid_and_cpu_id = []() -> std::pair<std::string, std::string> {
        unavailable("The system UUID reader");
    };
    return identity;
}

StoreKeyMaterial StoreKeyMaterial::machine() {
    StoreKeyMaterial material;
    material.generate_key_pair = []() -> std::pair<std::string, std::string> { unavailable("Key generation"); };
    material.decrypt_private_key = [](const std::string&) -> PrivateKeyPtr { unavailable("Key decryption"); };
    return material;
}

std::filesystem::path default_db_path() {
    return std::filesystem::path(AppConstants::APP_PATH) / AppConstants::APP_DB_NAME;
}

}  // namespace quorvane
