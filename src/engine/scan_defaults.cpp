#include <spdlog/spdlog.h>

#include "core/machine_identity.h"
#include "core/system_info.h"
#include "engine/driver_scan_pipeline.h"
#include "engine/driver_scanner.h"

namespace quorvane {

FactsSource default_facts_source() {
    return [] {
        ScanFacts facts;
        // Missing or failed facts give the payload's defaults; they never stop a scan.
        try {
            const SysReport batch = SysInfoExtractor::instance().get_batch({"os", "motherboard", "hostname"});
            for (auto [name, target] : {std::pair{"os", &facts.os}, std::pair{"motherboard", &facts.motherboard},
                                        std::pair{"hostname", &facts.hostname}}) {
                const auto it = batch.find(name);
                if (it != batch.end() && it->is_object()) *target = nlohmann::json::parse(it->dump());
            }
        } catch (const std::exception& e) {
            spdlog::warn("System report unavailable for the scan payload: {}", e.what());
        }
        facts.fingerprint = generate_hardware_fingerprint();
        return facts;
    };
}

}  // namespace quorvane
