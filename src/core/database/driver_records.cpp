// The system_drivers records: one row per device driver a scan has seen.

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "core/database/database.h"
#include "core/database/write_scope.h"
#include "base/text.h"

namespace quorvane {
namespace {

constexpr const char* REQUIRED_MEMBERS[] = {"driver_id",      "hardware_id", "device_name", "installed_version",
                                            "latest_version", "driver_date", "publisher",   "update_date"};

constexpr std::string_view UPSERT_SQL =
    "INSERT OR REPLACE INTO system_drivers (driver_id, hardware_id, device_id, device_name, category, "
    "installed_version, latest_version, driver_date, publisher, update_date, update_status, last_scan_id, status, "
    "last_checked_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, CURRENT_TIMESTAMP)";

SqlValue bound(const nlohmann::json& value) {
    if (value.is_null()) return nullptr;
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return static_cast<std::int64_t>(value.get<bool>());
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number()) return value.get<double>();
    return value.dump();
}

SqlValue member(const nlohmann::json& driver, const char* name) {
    const auto it = driver.find(name);
    return it == driver.end() ? SqlValue(nullptr) : bound(*it);
}

std::string text_member(const nlohmann::json& driver, const char* name) {
    const auto it = driver.find(name);
    return it != driver.end() && it->is_string() ? it->get<std::string>() : std::string();
}

nlohmann::json to_json(const SqlValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* integer = std::get_if<std::int64_t>(&value)) return *integer;
    if (const auto* real = std::get_if<double>(&value)) return *real;
    if (const auto* blob = std::get_if<Blob>(&value)) return blob->bytes;
    return nullptr;
}

nlohmann::json row_map(const Row& row) {
    nlohmann::json map = nlohmann::json::object();
    for (std::size_t i = 0; i < row.size(); ++i) map[row.names()[i]] = to_json(row[i]);
    return map;
}

}  // namespace

DriverCounts Database::get_driver_counts(const std::optional<std::string>& category) {
    std::string query = "SELECT update_status, COUNT(*) FROM system_drivers WHERE status = 'active'";
    std::vector<SqlValue> params;
    if (category) {
        // Stored categories keep their display case, so the filter ignores case.
        query += " AND lower(trim(category)) = ?";
        params.emplace_back(lower(trimmed(*category)));
    }
    query += " GROUP BY update_status";
    DriverCounts counts;
    for (const Row& row : cursor().query(query, params)) {
        const std::string status = sql_text(row[0]).value_or("");
        const int count = static_cast<int>(std::get<std::int64_t>(row[1]));
        if (status == "outdated") counts.outdated = count;
        else if (status == "upto_date")
            counts.upto_date = count;
        else if (status == "unknown")
            counts.unknown = count;
    }
    return counts;
}

int Database::get_outdated_count(const std::optional<std::string>& category) {
    return get_driver_counts(category).outdated;
}

int Database::get_updated_count(const std::optional<std::string>& category) {
    return get_driver_counts(category).upto_date;
}

void Database::upsert_driver(const nlohmann::json& driver, std::int64_t scan_id) {
    if (!driver.is_object()) throw std::invalid_argument("A driver record must be a map.");
    for (const char* name : REQUIRED_MEMBERS)
        if (!driver.contains(name)) throw std::invalid_argument(std::string("Driver record lacks '") + name + "'.");
    std::string category = trimmed(text_member(driver, "category"));
    std::string update_status = text_member(driver, "update_status");
    if (!VALID_UPDATE_STATUS.contains(update_status)) update_status = "unknown";
    std::string status = text_member(driver, "status");
    if (!VALID_DRIVER_STATUS.contains(status)) status = "active";

    // Built by moving, since a scan writes thousands of these in a row.
    std::vector<SqlValue> values;
    values.reserve(13);
    for (const char* name : {"driver_id", "hardware_id", "device_id", "device_name"})
        values.push_back(member(driver, name));
    values.emplace_back(std::move(category));
    for (const char* name : {"installed_version", "latest_version", "driver_date", "publisher", "update_date"})
        values.push_back(member(driver, name));
    values.emplace_back(std::move(update_status));
    values.emplace_back(scan_id);
    values.emplace_back(std::move(status));

    Connection& db = connection();
    std::lock_guard lock(write_lock());
    db.execute(UPSERT_SQL, values);
}

void Database::bulk_upsert_drivers(const std::vector<nlohmann::json>& drivers, std::int64_t scan_id) {
    Connection& db = connection();
    std::lock_guard lock(write_lock());
    if (!db.in_transaction()) db.begin();
    try {
        for (const auto& driver : drivers) upsert_driver(driver, scan_id);
        db.commit();
    } catch (...) {
        try {
            db.rollback();
        } catch (...) {
        }
        throw;
    }
}

std::vector<nlohmann::json> Database::drivers_for_view(std::string_view query, std::int64_t scan_id) {
    std::vector<nlohmann::json> records;
    for (const Row& row : cursor().query(query, {scan_id})) {
        nlohmann::json record = row_map(row);
        record["is_outdated"] = record["update_status"] == "outdated";
        records.push_back(std::move(record));
    }
    return records;
}

std::vector<nlohmann::json> Database::get_drivers_for_view(std::int64_t scan_id) {
    return drivers_for_view("SELECT * FROM system_drivers WHERE last_scan_id = ?", scan_id);
}

std::vector<nlohmann::json> Database::get_outdated_drivers_for_view(std::int64_t scan_id) {
    return drivers_for_view("SELECT * FROM system_drivers WHERE last_scan_id = ? AND update_status = 'outdated'",
                            scan_id);
}

std::optional<nlohmann::json> Database::get_driver(const std::string& driver_id) {
    const auto row = _fetch_one("SELECT * FROM system_drivers WHERE driver_id = ?", {driver_id});
    if (!row) return std::nullopt;
    return row_map(*row);
}

std::vector<CategoryCount> Database::get_driver_category_counts(bool active_only) {
    const std::string query = std::string(
                                  "SELECT COALESCE(NULLIF(category, ''), 'unknown') AS name, COUNT(*) AS n "
                                  "FROM system_drivers") +
                              (active_only ? " WHERE status = 'active'" : "") + " GROUP BY name ORDER BY n DESC";
    std::vector<CategoryCount> counts;
    for (const Row& row : cursor().query(query))
        counts.push_back({sql_text(row[0]).value_or("unknown"), static_cast<int>(std::get<std::int64_t>(row[1]))});
    return counts;
}

void Database::mark_driver_as_installed(const std::string& driver_id, const std::string& device_name) {
    committed_write(*this, [&](Connection& db) {
        db.execute(
            "UPDATE system_drivers SET update_status = 'upto_date', installed_version = latest_version, "
            "device_name = ?, last_checked_at = CURRENT_TIMESTAMP WHERE driver_id = ?",
            {device_name, driver_id});
    });
}

}  // namespace quorvane
