#include "core/machine_identity.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "base/digest.h"
#include "platform/verified_executable.h"
#include "platform/host_root.h"
#include "platform/registry.h"
#include "platform/system_facts.h"
#include "base/text.h"

namespace quorvane {
namespace {

// Fixed for the life of an installation: a changed label leaves the store and
// the protected private key unreadable.
constexpr char kStorePurpose[] = "quorvane.db.passkey1";
constexpr char kEntropyPurpose[] = "qrvn.dpapi.v1";
static_assert(sizeof kStorePurpose - 1 == 20);
static_assert(sizeof kEntropyPurpose - 1 == 13);

bool usable(const std::string& id) {
    if (id.empty()) return false;
    const std::string l = lower(id);
    return l != "unknown" && l != "n/a" && l != "none";
}

// /etc/machine-id written in the registry's GUID form.
std::string guid_from_machine_id(const std::string& id) {
    if (id.size() != 32 || !std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isxdigit(c); }))
        return id;
    return id.substr(0, 8) + "-" + id.substr(8, 4) + "-" + id.substr(12, 4) + "-" + id.substr(16, 4) + "-" +
           id.substr(20);
}

std::string platform_text(const platform::OsFacts& os) {
    return os.system + "-" + os.node + "-" + os.release + "-" + os.version + "-" + os.machine;
}

std::string compute_fingerprint() {
    platform::OsFacts os;
    try {
        const auto [uuid, cpu] = get_system_uuid_and_cpu_id();
        const std::array<std::string, 4> ids = {get_os_machine_id(), uuid, get_windows_device_id(), cpu};
        os = platform::os_facts();
        std::string text;
        for (const auto& id : ids) {
            if (!usable(id)) continue;
            if (!text.empty()) text += "-";
            text += id;
        }
        if (text.empty()) text = platform_text(os);
        text += "-" + os.system + "-" + os.machine;
        return sha256_hex(text);
    } catch (...) {
        return sha256_hex(platform_text(os));
    }
}

}  // namespace

std::string get_os_machine_id() {
    try {
        auto value = platform::registry_get_value(platform::RegistryHive::LocalMachine,
                                                  "SOFTWARE\\Microsoft\\Cryptography", "MachineGuid");
        if (value && !trimmed(*value).empty()) return trimmed(*value);
        // Without a simulated registry value, the installation id of the host stands in.
        return guid_from_machine_id(platform::read_machine_id());
    } catch (...) {
        return {};
    }
}

std::string get_windows_device_id() {
    try {
        auto value = platform::registry_get_value(platform::RegistryHive::LocalMachine,
                                                  "SOFTWARE\\Microsoft\\SQMClient", "MachineId");
        return value ? trimmed(*value) : std::string();
    } catch (...) {
        return {};
    }
}

std::pair<std::string, std::string> get_system_uuid_and_cpu_id() {
    try {
        return {platform::read_dmi_field("product_uuid"), platform::read_processor_id()};
    } catch (...) {
        return {};
    }
}

const std::string& generate_hardware_fingerprint() {
    static const std::string fingerprint = compute_fingerprint();
    return fingerprint;
}

std::string derive_secret(const std::string& purpose) {
    return sha256_hex(generate_hardware_fingerprint() + ":" + purpose);
}

const std::string& RAW_UUID() {
    static const std::string value = derive_secret(kStorePurpose);
    return value;
}

const std::string& RAW_ENTROPY() {
    static const std::string value = derive_secret(kEntropyPurpose);
    return value;
}

bool verify_exe_integrity(const std::string& exe_path, const std::string& sig_path, const std::string& public_key_hex) {
    try {
        return open_verified_executable(exe_path, sig_path, public_key_hex).has_value();
    } catch (...) {
        return false;
    }
}

namespace {
// Both secrets, and with them the fingerprint, are fixed when the program starts.
[[maybe_unused]] const bool secrets_fixed_at_load = (RAW_UUID(), RAW_ENTROPY(), true);
}  // namespace

}  // namespace quorvane
