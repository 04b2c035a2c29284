#pragma once
// Turns the driver inventory into the scan payload sent to the update check.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/driver.h"
#include "engine/driver_categorizer.h"
#include "engine/driver_scanner.h"

namespace quorvane {

// The facts of this PC that go into every payload. The records are those of
// the system report; a missing record is an empty object.
struct ScanFacts {
    nlohmann::json os = nlohmann::json::object();
    nlohmann::json motherboard = nlohmann::json::object();
    nlohmann::json hostname = nlohmann::json::object();
    std::string fingerprint;
};
using FactsSource = std::function<ScanFacts()>;

// The system report and the hardware fingerprint of this process.
FactsSource default_facts_source();

class DriverScanPipeline {
public:
    DriverScanPipeline();
    DriverScanPipeline(DriverScanner scanner, FactsSource facts);

    // The payload map; a scanner failure passes through unchanged.
    nlohmann::ordered_json run(const OptText& target_category = std::nullopt) const;

    static std::vector<Driver> _apply_driver_filters(const std::vector<Driver>& drivers);
    // (vendor id, device code) of the first hardware id.
    static std::pair<OptText, OptText> _extract_hw_metadata(const std::vector<std::string>& hardware_ids);
    nlohmann::ordered_json _build_payload(const CategoryGroups& groups) const;
    static nlohmann::ordered_json build_payload(const CategoryGroups& groups, const ScanFacts& facts);

private:
    DriverScanner scanner_;
    FactsSource facts_;
};

// Orders the payload's drivers by lower-cased device name; equal names keep their order.
void sort_payload_drivers(nlohmann::ordered_json& payload);

}  // namespace quorvane
