#include "engine/update_selection.h"

#include <map>
#include <set>

#include "base/app_state.h"

namespace quorvane {
namespace {

using nlohmann::json;

bool has_package_id(const UpdateRecord& entry) { return entry.driver_id && !entry.driver_id->empty(); }

// The package an entry installs; an entry without a package id is its device's own.
std::string package_key(const UpdateRecord& entry) {
    if (has_package_id(entry)) return "package:" + *entry.driver_id;
    const std::string device = entry.device_id.value_or("");
    return "device:" + (device.empty() ? entry.device_name.value_or("") : device);
}

}  // namespace

std::string member_text(const json& record, const char* key) {
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::optional<UpdateRecord> find_update_entry(const std::vector<UpdateRecord>& updates, const std::string& device_id,
                                              const std::string& device_name) {
    if (!device_id.empty())
        for (const UpdateRecord& entry : updates)
            if (entry.device_id.value_or("") == device_id) return entry;
    // An entry that names another device is that device's package, whatever its name.
    for (const UpdateRecord& entry : updates)
        if (entry.device_id.value_or("").empty() && entry.device_name == device_name) return entry;
    return std::nullopt;
}

UpdateRecord with_installed_package(UpdateRecord entry, const json& payload) {
    if (!payload.is_object() || !payload.contains("drivers") || !payload["drivers"].is_array()) return entry;
    const std::string device_id = entry.device_id.value_or("");
    for (const json& driver : payload["drivers"]) {
        if (!driver.is_object() || member_text(driver, "device_id") != device_id) continue;
        const std::string inf_name = member_text(driver, "inf_name");
        entry.inf_name = inf_name.empty() ? OptText() : OptText(inf_name);
        break;
    }
    return entry;
}

std::vector<UpdateRecord> merge_updates_by_package(const std::vector<UpdateRecord>& updates) {
    std::vector<UpdateRecord> groups;
    std::map<std::string, std::size_t> group_of;
    for (const UpdateRecord& entry : updates) {
        if (has_package_id(entry)) {
            if (const auto found = group_of.find(*entry.driver_id); found != group_of.end()) {
                groups[found->second].affected_devices->push_back(entry.device_name);
                groups[found->second].affected_device_ids->push_back(entry.device_id);
                continue;
            }
            group_of.emplace(*entry.driver_id, groups.size());
        }
        UpdateRecord group = entry;
        group.affected_devices = std::vector<OptText>{entry.device_name};
        // The install marks each of these devices' rows, not only the first.
        group.affected_device_ids = std::vector<OptText>{entry.device_id};
        groups.push_back(std::move(group));
    }
    for (UpdateRecord& group : groups) {
        const std::size_t devices = group.affected_devices->size();
        if (devices < 2) continue;
        group.device_name = group.affected_devices->front().value_or("") + " (+" + std::to_string(devices - 1) +
                            " related components)";
    }
    return groups;
}

int outstanding_packages(const std::vector<UpdateRecord>& stored, const std::vector<json>& rows,
                         const std::vector<UpdateRecord>& request) {
    std::map<std::string, std::string> status_of;
    for (const json& row : rows)
        if (row.is_object()) status_of[member_text(row, "driver_id")] = member_text(row, "update_status");
    std::set<std::string> packages;
    for (const UpdateRecord& entry : stored) {
        // The row of the entry's device, as an installation marks it.
        const auto row = status_of.find(entry.target_id());
        if (row != status_of.end() && row->second != DriverStatus::OUTDATED) continue;
        packages.insert(package_key(entry));
    }
    for (const UpdateRecord& entry : request) packages.insert(package_key(entry));
    return static_cast<int>(packages.size());
}

}  // namespace quorvane
