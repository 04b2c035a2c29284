// The history rows: update runs, installation attempts, events and crashes,
// and the hand-over of unsent events to the crash reporter.

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>

#include "core/database/database.h"
#include "core/database/json_text.h"
#include "core/database/write_scope.h"
#include "base/text.h"

namespace quorvane {
namespace {

// The tables the crash reporter may read and mark, with their columns; table
// and column names go into statement text, so only these are accepted.
const std::map<std::string, std::set<std::string>>& EVENT_TABLES() {
    // A function-local static is built once, on the first call, and the reference stays valid for
    // the rest of the run, so event_columns can hand out references into it. The two sets differ:
    // log_level is accepted for the system log table only.
    static const std::map<std::string, std::set<std::string>> tables{
        {TABLE_SYSTEM_LOGS, {"id", "timestamp", "log_level", "error_message", "context", "is_sent"}},
        {TABLE_CRASH_LOGS, {"id", "timestamp", "error_message", "context", "is_sent"}},
    };
    return tables;
}

const std::set<std::string>& event_columns(const std::string& table) {
    const auto it = EVENT_TABLES().find(table);
    // An unknown table ends here with std::invalid_argument, before its name can reach a
    // statement.
    if (it == EVENT_TABLES().end()) throw std::invalid_argument("'" + table + "' is not a table of sent records.");
    return it->second;
}

void check_column(const std::set<std::string>& columns, const std::string& table, const std::string& column) {
    if (!columns.contains(column)) throw std::invalid_argument("'" + column + "' is not a column of " + table + ".");
}

// SQLite 3.15 binds at most 999 parameters per statement.
constexpr std::size_t IDS_PER_STATEMENT = 500;

// An absent value becomes SQL NULL, while an empty string stays an empty string, so readers can
// tell the two apart.
SqlValue optional_text(const std::optional<std::string>& text) { return text ? SqlValue(*text) : SqlValue(nullptr); }

// Null JSON becomes SQL NULL and a JSON string is stored bare: "done" is saved as the four
// letters, without quotes. Objects, arrays, numbers and booleans are stored as their JSON text.
// The template lets both nlohmann types, ordered and plain, share these rules.
template <class Json>
SqlValue stored_json(const Json& json) {
    if (json.is_null()) return nullptr;
    if (json.is_string()) return json.template get<std::string>();
    return to_json_text(json);
}

}  // namespace

LogValue::LogValue(const nlohmann::ordered_json& json) : value_(stored_json(json)) {}
LogValue::LogValue(const nlohmann::json& json) : value_(stored_json(json)) {}

void Database::log_system_update(std::int64_t scan_id, const LogValue& details, const LogValue& update_log) {
    committed_write(*this, [&](Connection& db) {
        db.execute("INSERT INTO system_update_logs (scan_id, details, update_log) VALUES (?, ?, ?)",
                   {scan_id, details.value(), update_log.value()});
    });
}

void Database::log_driver_update(const std::string& driver_id, const std::optional<std::string>& old_version,
                                 const std::optional<std::string>& new_version, const std::string& status,
                                 const LogValue& details) {
    // A status outside VALID_DRIVER_UPD_STATUS does not stop the write: the row is kept and
    // recorded as "failed".
    const std::string stored_status = VALID_DRIVER_UPD_STATUS.contains(status) ? status : "failed";
    committed_write(*this, [&](Connection& db) {
        db.execute(
            "INSERT INTO driver_update_logs (driver_id, old_version, new_version, status, details) "
            "VALUES (?, ?, ?, ?, ?)",
            {driver_id, optional_text(old_version), optional_text(new_version), stored_status, details.value()});
    });
}

void Database::log_system_event(const std::string& message, const std::string& level,
                                const std::optional<std::string>& context) {
    committed_write(*this, [&](Connection& db) {
        // is_sent starts at 0, which is what fetch_pending_logs selects on; mark_sent later turns
        // it to 1.
        db.execute("INSERT INTO system_logs (log_level, error_message, context, is_sent) VALUES (?, ?, ?, 0)",
                   {upper(level), message, optional_text(context)});
    });
}

void Database::log_crash_event(const std::string& error_message, const std::optional<std::string>& context) {
    committed_write(*this, [&](Connection& db) {
        db.execute("INSERT INTO crash_logs (error_message, context, is_sent) VALUES (?, ?, 0)",
                   {error_message, optional_text(context)});
    });
}

// Table and column names cannot be bound as parameters, so each one is checked against
// EVENT_TABLES before it is joined into the text. Asking for id and context of a known table gives
// "SELECT id, context FROM ... WHERE is_sent = 0". The columns come back in the order asked.
std::vector<Row> Database::fetch_pending_logs(const std::vector<std::string>& columns, const std::string& table) {
    const auto& known = event_columns(table);
    if (columns.empty()) throw std::invalid_argument("No columns asked of " + table + ".");
    std::string list;
    for (const auto& column : columns) {
        check_column(known, table, column);
        if (!list.empty()) list += ", ";
        list += column;
    }
    return cursor().query("SELECT " + list + " FROM " + table + " WHERE is_sent = 0");
}

// Takes the id from position 0 of each row, so rows from fetch_pending_logs must have been asked
// for with id_column as the first column. An empty list returns before the table and column are
// checked.
void Database::mark_sent(const std::string& table, const std::string& id_column, const std::vector<Row>& rows) {
    if (rows.empty()) return;
    check_column(event_columns(table), table, id_column);
    std::vector<SqlValue> ids;
    ids.reserve(rows.size());
    for (const Row& row : rows) ids.push_back(row[0]);
    // The ids go out in batches: 1200 ids make updates of 500, 500 and 200. Connection::execute
    // opens a transaction only when none is open, so the batches within this one call share a
    // transaction.
    committed_write(*this, [&](Connection& db) {
        for (std::size_t start = 0; start < ids.size(); start += IDS_PER_STATEMENT) {
            const std::size_t count = std::min(IDS_PER_STATEMENT, ids.size() - start);
            std::string marks;
            // Builds one placeholder per id, so a count of 3 gives "?, ?, ?". The count must equal
            // the number of values passed, or bind_all throws.
            for (std::size_t i = 0; i < count; ++i) marks += i ? ", ?" : "?";
            db.execute("UPDATE " + table + " SET is_sent = 1 WHERE " + id_column + " IN (" + marks + ")",
                       std::vector<SqlValue>(ids.begin() + static_cast<std::ptrdiff_t>(start),
                                             ids.begin() + static_cast<std::ptrdiff_t>(start + count)));
        }
    });
}

}  // namespace quorvane
