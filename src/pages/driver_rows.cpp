#include "pages/driver_rows.h"

#include <stdexcept>
#include <unordered_map>

#include "base/app_state.h"
#include "base/dates.h"
#include "base/text.h"

namespace quorvane {

namespace {

using nlohmann::json;

json field(const json& record, const char* name) {
    if (!record.is_object()) return nullptr;
    const auto it = record.find(name);
    return it == record.end() ? json(nullptr) : *it;
}

std::string text_field(const json& record, const char* name) {
    const json value = field(record, name);
    return value.is_string() ? value.get<std::string>() : std::string();
}

json first_hardware_id(const json& driver) {
    const json ids = field(driver, "hardware_ids");
    return ids.is_array() && !ids.empty() ? ids.front() : json(nullptr);
}

}  // namespace

json text_or_null(const OptText& text) { return text ? json(*text) : json(nullptr); }

CombinedDriverRows combine_driver_rows(const std::vector<UpdateRecord>& updates, const json& driver_list) {
    CombinedDriverRows out;
    // Keyed by the upper-cased device id; a later entry replaces an earlier one.
    std::unordered_map<std::string, const UpdateRecord*> index;
    for (const UpdateRecord& entry : updates) {
        const std::string id = entry.device_id.value_or("");
        if (!id.empty()) index[upper(id)] = &entry;
    }
    if (!driver_list.is_array()) return out;

    // Row position by exact driver id: the store keys rows by it, so a second
    // row with the same id would replace the first.
    std::unordered_map<std::string, std::size_t> position;
    for (const json& driver : driver_list) {
        const std::string id = text_field(driver, "device_id");
        json row = {{"driver_id", field(driver, "device_id")},     {"device_id", field(driver, "device_id")},
                    {"hardware_id", first_hardware_id(driver)},    {"device_name", field(driver, "device_name")},
                    {"category", field(driver, "category")},       {"publisher", field(driver, "provider")},
                    {"driver_date", field(driver, "driver_date")}, {"status", "active"}};
        const auto hit = id.empty() ? index.end() : index.find(upper(id));
        const bool outdated = hit != index.end();
        if (outdated) {
            const UpdateRecord& entry = *hit->second;
            index.erase(hit);
            row["installed_version"] = text_or_null(entry.current_version);
            row["latest_version"] = text_or_null(entry.latest_version);
            std::string update_date;
            try {
                update_date = reverse_date(entry.release_date.value_or(""));
            } catch (const std::exception&) {
                out.date_warnings.push_back("Unreadable release date \"" + entry.release_date.value_or("") + "\" for " +
                                            text_field(driver, "device_name") + " (" + id + ")");
            }
            row["update_date"] = update_date;
            row["update_status"] = DriverStatus::OUTDATED;
        } else {
            row["installed_version"] = field(driver, "driver_version");
            row["latest_version"] = field(driver, "driver_version");
            row["update_date"] = field(driver, "driver_date");
            row["update_status"] = DriverStatus::UP_TO_DATE;
        }
        if (id.empty()) {
            out.rows.push_back(std::move(row));
            continue;
        }
        const auto [seen, fresh] = position.try_emplace(id, out.rows.size());
        if (fresh) {
            out.rows.push_back(std::move(row));
        } else if (outdated && out.rows[seen->second]["update_status"] != DriverStatus::OUTDATED) {
            out.rows[seen->second] = std::move(row);
        }
    }
    return out;
}

}  // namespace quorvane
