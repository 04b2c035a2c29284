#include "engine/driver_scan_pipeline.h"

#include <QString>

#include <algorithm>
#include <cctype>
#include <numeric>

#include "base/config.h"
#include "base/text.h"
#include "engine/driver_filter.h"

namespace quorvane {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

ordered_json opt(const OptText& text) { return text ? ordered_json(*text) : ordered_json(nullptr); }

std::string text_or(const json& record, const char* key, const std::string& fallback) {
    if (!record.is_object()) return fallback;
    const auto it = record.find(key);
    if (it == record.end() || it->is_null()) return fallback;
    return it->is_string() ? it->get<std::string>() : it->dump();
}

bool has_field(const json& record, const char* key) { return record.is_object() && record.contains(key); }

bool is_hex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// The four hex characters after the first "<label>" (any case) that has them.
OptText tagged_hex(const std::string& id, const char* label) {
    const size_t n = std::char_traits<char>::length(label);
    for (size_t pos = 0; pos + n + 4 <= id.size(); ++pos) {
        bool match = true;
        for (size_t i = 0; i < n && match; ++i)
            match = std::toupper(static_cast<unsigned char>(id[pos + i])) == label[i];
        for (size_t i = 0; i < 4 && match; ++i) match = is_hex(id[pos + n + i]);
        if (match) return id.substr(pos + n, 4);
    }
    return std::nullopt;
}

// A whole number as the system report writes one: digits with an optional sign.
std::optional<long long> whole_number(std::string text) {
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    if (first == std::string::npos) return std::nullopt;
    text = text.substr(first, last - first + 1);
    size_t i = (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (i == text.size() || text.size() - i > 18) return std::nullopt;
    for (size_t j = i; j < text.size(); ++j) {
        if (!std::isdigit(static_cast<unsigned char>(text[j]))) return std::nullopt;
    }
    return std::stoll(text);
}

ordered_json os_map(const json& os) {
    const std::string version = text_or(os, "version", "0.0.0");
    std::vector<std::string> pieces;
    for (size_t start = 0;;) {
        const size_t dot = version.find('.', start);
        pieces.push_back(version.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    auto major = whole_number(pieces.front());
    auto build = whole_number(pieces.back());
    if (!major || !build) major = build = 0;
    const std::string arch = lower(text_or(os, "archX", ""));
    ordered_json out;
    out["version_name"] = text_or(os, "os", "Unknown") + " " + text_or(os, "release", "");
    out["major_version"] = *major;
    out["build_number"] = *build;
    out["architecture"] = arch;
    return out;
}

}  // namespace

DriverScanPipeline::DriverScanPipeline() : DriverScanPipeline(DriverScanner(), default_facts_source()) {}

DriverScanPipeline::DriverScanPipeline(DriverScanner scanner, FactsSource facts)
    : scanner_(std::move(scanner)), facts_(std::move(facts)) {}

ordered_json DriverScanPipeline::run(const OptText& target_category) const {
    std::vector<Driver> drivers = _apply_driver_filters(scanner_.scan());
    CategoryGroups groups = DriverCategorizer::categorize_list(drivers);
    if (target_category && !target_category->empty()) {
        CategoryGroups only;
        for (auto& group : groups) {
            if (group.first == *target_category) only.push_back(std::move(group));
        }
        groups = std::move(only);
    }
    return _build_payload(groups);
}

std::vector<Driver> DriverScanPipeline::_apply_driver_filters(const std::vector<Driver>& drivers) {
    std::vector<Driver> kept;
    kept.reserve(drivers.size());
    for (const Driver& driver : drivers) {
        if (DriverFilter::scan_should_include(driver) || DriverFilter::scan_target_drivers(driver))
            kept.push_back(driver);
    }
    return kept;
}

std::pair<OptText, OptText> DriverScanPipeline::_extract_hw_metadata(const std::vector<std::string>& hardware_ids) {
    if (hardware_ids.empty()) return {std::nullopt, std::nullopt};
    return {tagged_hex(hardware_ids.front(), "VEN_"), tagged_hex(hardware_ids.front(), "DEV_")};
}

ordered_json DriverScanPipeline::_build_payload(const CategoryGroups& groups) const {
    return build_payload(groups, facts_ ? facts_() : ScanFacts{});
}

ordered_json DriverScanPipeline::build_payload(const CategoryGroups& groups, const ScanFacts& facts) {
    ordered_json payload;
    ordered_json& machine = payload["machine"];
    machine["machine_uuid"] = facts.fingerprint;
    machine["hostname"] = text_or(facts.hostname, "hostname", "Unknown-Host");
    machine["app_version"] = Config::APP_VERSION;
    ordered_json& system = payload["system"];
    system["manufacturer"] = has_field(facts.motherboard, "manufacturer")
                                 ? text_or(facts.motherboard, "manufacturer", "")
                                 : std::string("Generic");
    system["model"] = text_or(facts.motherboard, "model", "Unknown");
    payload["os"] = os_map(facts.os);
    payload["driver_count"] = 0;
    ordered_json list = ordered_json::array();
    for (const auto& [category, drivers] : groups) {
        for (const Driver& d : drivers) {
            const auto [vendor, device] = _extract_hw_metadata(d.hardware_ids);
            ordered_json entry;
            entry["device_name"] = d.name;
            entry["device_id"] = d.device_id;
            entry["hardware_ids"] = d.hardware_ids;
            entry["vendor_id"] = opt(vendor);
            entry["device_code"] = opt(device);
            entry["driver_version"] = opt(d.driver_version);
            entry["driver_date"] = opt(d.driver_date);
            entry["provider"] = opt(d.provider);
            entry["manufacturer"] = opt(d.manufacturer);
            entry["inf_name"] = opt(d.inf_name);
            entry["pnp_class"] = opt(d.pnp_class);
            entry["category"] = category;
            entry["icon"] = d.icon ? *d.icon : DriverCategorizer::get_category_icon(category);
            list.push_back(std::move(entry));
        }
    }
    payload["driver_count"] = list.size();
    payload["drivers"] = std::move(list);
    return payload;
}

void sort_payload_drivers(ordered_json& payload) {
    ordered_json& drivers = payload["drivers"];
    std::vector<std::string> keys;
    keys.reserve(drivers.size());
    for (const auto& entry : drivers) {
        const auto it = entry.find("device_name");
        const std::string name = it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
        keys.push_back(QString::fromStdString(name).toLower().toStdString());
    }
    std::vector<size_t> order(drivers.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    ordered_json sorted = ordered_json::array();
    for (size_t i : order) sorted.push_back(std::move(drivers[i]));
    drivers = std::move(sorted);
}

}  // namespace quorvane
