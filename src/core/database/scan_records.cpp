// Record helpers and the system_scans records.

#include <cctype>
#include <cstdio>
#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

#include "core/database/database.h"
#include "core/database/write_scope.h"
#include "platform/local_time.h"

namespace quorvane {
namespace {

// "YYYY-MM-DD HH:MM:SS", optionally followed by "." and digits.
bool parse_store_time(const std::string& text, std::tm& out) {
    // %n stores how many characters were consumed and is not counted in sscanf's result, so six
    // fields are still expected. It is reached only when the whole pattern matched; otherwise used
    // stays -1.
    int year, month, day, hour, minute, second, used = -1;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &year, &month, &day, &hour, &minute, &second, &used) !=
            6 ||
        used < 0)
        return false;
    // sscanf also takes shorter fields: "2024-1-2 03:04:05" would scan. Checking the separators at
    // their fixed positions refuses it, because position 7 holds "2" instead of "-".
    if (text.size() < 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return false;
    std::size_t rest = static_cast<std::size_t>(used);
    if (rest != 19) return false;
    // A fraction needs at least one digit: "10:20:30.125" passes, "10:20:30." does not. Its digits
    // are checked but not carried into the result.
    if (rest < text.size()) {
        if (text[rest] != '.' || rest + 1 == text.size()) return false;
        for (std::size_t i = rest + 1; i < text.size(); ++i)
            if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return false;
    out = std::tm{};
    // std::tm counts years from 1900 and months from 0, so May 2024 becomes 124 and 4.
    out.tm_year = year - 1900;
    out.tm_mon = month - 1;
    out.tm_mday = day;
    out.tm_hour = hour;
    out.tm_min = minute;
    out.tm_sec = second;
    return true;
}

// The row must come from a query that selects all five columns, since a missing name throws. NULL,
// empty or malformed JSON becomes an empty object and a NULL status an empty string, but a scan_id
// that is not an integer throws std::bad_variant_access.
ScanRecord make_record(const Row& row) {
    ScanRecord record;
    record.scan_id = std::get<std::int64_t>(row["scan_id"]);
    record.scan_payload = Database::_safe_json_load(sql_text(row["scan_payload"]), nlohmann::json::object());
    record.scan_response = Database::_safe_json_load(sql_text(row["scan_response"]), nlohmann::json::object());
    record.scan_status = sql_text(row["scan_status"]).value_or("");
    record.scan_date = Database::utc_to_local(sql_text(row["scan_date"]).value_or(""));
    return record;
}

}  // namespace

std::optional<Row> Database::_fetch_one(std::string_view query, const std::vector<SqlValue>& params) {
    return cursor().query_one(query, params);
}

// The last argument turns parse exceptions off, so bad text gives a discarded value and then the
// fallback. Valid JSON of any kind is returned as it is: "[1]" yields an array even when the
// fallback is an object.
nlohmann::json Database::_safe_json_load(const std::optional<std::string>& value, const nlohmann::json& fallback) {
    if (!value || value->empty()) return fallback;
    auto parsed = nlohmann::json::parse(*value, nullptr, false);
    return parsed.is_discarded() ? fallback : parsed;
}

// Returns the input unchanged when it is not in the store's format, when the platform cannot
// convert it or when formatting fails, so the result is not guaranteed to follow the format. The
// classic locale keeps the output independent of the global C++ locale.
std::string Database::utc_to_local(const std::string& value, const std::string& format) {
    std::tm utc{};
    if (!parse_store_time(value, utc)) return value;
    const auto local = platform::local_from_utc(utc);
    if (!local) return value;
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::put_time(&*local, format.c_str());
    return out ? out.str() : value;
}

// Without an id the newest scan is taken, meaning the highest scan_id, not the latest scan_date.
std::optional<Row> Database::_get_scan_row(std::optional<std::int64_t> scan_id) {
    if (!scan_id) return _fetch_one("SELECT * FROM system_scans ORDER BY scan_id DESC LIMIT 1");
    return _fetch_one("SELECT * FROM system_scans WHERE scan_id = ?", {*scan_id});
}

std::int64_t Database::insert_scan(const std::string& payload, const std::string& status, const std::string& response) {
    std::int64_t id = 0;
    committed_write(*this, [&](Connection& db) {
        db.execute("INSERT INTO system_scans (scan_payload, scan_status, scan_response) VALUES (?, ?, ?)",
                   {payload, status, response});
        // Read inside the callback, on the connection that did the insert and before any later
        // insert can change the value.
        id = db.last_insert_rowid();
    });
    return id;
}

std::optional<std::int64_t> Database::get_latest_scan_id() {
    const auto row = _fetch_one("SELECT scan_id FROM system_scans ORDER BY scan_id DESC LIMIT 1");
    if (!row) return std::nullopt;
    return std::get<std::int64_t>((*row)[0]);
}

// The comparison is strict and the given id need not exist: with scans 3, 5 and 9, both 9 and 7
// give 5, and 3 gives nothing.
std::optional<std::int64_t> Database::get_latest_scan_id_before(std::int64_t scan_id) {
    const auto row =
        _fetch_one("SELECT scan_id FROM system_scans WHERE scan_id < ? ORDER BY scan_id DESC LIMIT 1", {scan_id});
    if (!row) return std::nullopt;
    return std::get<std::int64_t>((*row)[0]);
}

std::optional<ScanRecord> Database::get_latest_scan() {
    const auto id = get_latest_scan_id();
    if (!id) return std::nullopt;
    return get_scan_data(*id);
}

std::optional<ScanRecord> Database::get_scan_data(std::optional<std::int64_t> scan_id) {
    const auto row = _get_scan_row(scan_id);
    if (!row) return std::nullopt;
    return make_record(*row);
}

// Walks the payload along a dotted path: "a.b" in {"a": {"b": 3}} gives 3. Each step needs an
// object, so array elements cannot be reached and give the fallback, as does a missing member. A
// member that is present but null is returned as null.
nlohmann::json Database::get_scan_stat(const std::string& field, std::optional<std::int64_t> scan_id,
                                       const nlohmann::json& fallback) {
    const auto record = get_scan_data(scan_id);
    if (!record) return fallback;
    const nlohmann::json* current = &record->scan_payload;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = field.find('.', start);
        const std::string part = field.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!current->is_object()) return fallback;
        const auto it = current->find(part);
        if (it == current->end()) return fallback;
        current = &*it;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    // current points into record, so the value has to be copied out before the function ends.
    return *current;
}

std::optional<std::string> Database::get_scan_status(std::optional<std::int64_t> scan_id) {
    auto record = get_scan_data(scan_id);
    if (!record) return std::nullopt;
    return record->scan_status;
}

// An empty optional means that no such scan exists. A scan whose payload is NULL or malformed
// gives an empty object instead, as make_record decides.
std::optional<nlohmann::json> Database::get_scan_payload(std::optional<std::int64_t> scan_id) {
    auto record = get_scan_data(scan_id);
    if (!record) return std::nullopt;
    return record->scan_payload;
}

std::optional<nlohmann::json> Database::get_scan_response(std::optional<std::int64_t> scan_id) {
    auto record = get_scan_data(scan_id);
    if (!record) return std::nullopt;
    return record->scan_response;
}

}  // namespace quorvane
