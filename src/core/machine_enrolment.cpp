#include "core/machine_enrolment.h"

#include <spdlog/spdlog.h>

#include "base/config.h"
#include "core/key_material.h"
#include "core/machine_identity.h"
#include "core/system_info.h"
#include "platform/system_facts.h"

namespace quorvane {
namespace {

std::string public_key_text(ClientStore& store) {
    try {
        const KeyRowRead read = store.read_public_key_pem();
        // An unreadable row is no missing one: a new pair would replace the stored key.
        if (!read.read_ok) throw EnrolmentError("the stored public key cannot be read");
        auto stored = read.value;
        if (!stored) {
            auto [protected_private, public_pem] = generate_key_pair();
            // A pair that did not reach the store would enrol a key the machine cannot sign with.
            if (!store.save_keys(public_pem, protected_private))
                throw EnrolmentError("the new key pair was not stored");
            stored = store.fetch_public_key_pem();
            if (!stored) throw EnrolmentError("the stored public key cannot be read back");
        }
        return *stored;
    } catch (const std::exception& error) {
        spdlog::error("Failed to prepare keypair: {}", error.what());
        throw;
    }
}

nlohmann::ordered_json field_or(const nlohmann::ordered_json& section, const char* key, const std::string& fallback) {
    if (section.is_object() && section.contains(key)) return section[key];
    return fallback;
}

}  // namespace

ReportSection process_report_section() {
    return [](const std::string& component) { return SysInfoExtractor::instance().get(component); };
}

nlohmann::ordered_json build_machine_payload(ClientStore& store, const ReportSection& report) {
    const std::string public_key = public_key_text(store);
    const auto system = report("system");
    const auto os = report("os");
    const auto host = report("hostname");
    const auto facts = platform::os_facts();
    return nlohmann::ordered_json{
        {"public_key", public_key},
        {"machine_uuid", generate_hardware_fingerprint()},
        {"hostname", field_or(host, "hostname", facts.node)},
        {"manufacturer", field_or(system, "manufacturer", "Generic")},
        {"model", field_or(system, "model", "Unknown")},
        {"os_name", field_or(os, "os", facts.system)},
        {"os_build", field_or(os, "version", facts.version)},
        {"os_arch", field_or(os, "archX", "Unknown")},
        {"app_version", Config::APP_VERSION},
    };
}

}  // namespace quorvane
