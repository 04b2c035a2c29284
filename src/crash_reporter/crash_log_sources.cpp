/*
 * Turns stored log rows into the JSON text that goes into a report. A static list pairs each table
 * with its columns, its archive member and a function that builds one object from a row by
 * position. `rows_to_json_text` runs that function over a batch and dumps the resulting array.
 */
#include "crash_reporter/crash_log_sources.h"

#include "core/database/database.h"

namespace quorvane {
namespace {

using nlohmann::ordered_json;

// An integer id stays a JSON number and a text id a string. Any other value becomes null, so the
// row is still packed.
ordered_json id_value(const SqlValue& value) {
    if (const auto* number = std::get_if<std::int64_t>(&value)) return *number;
    if (const auto text = sql_text(value)) return *text;
    return nullptr;
}

ordered_json text_value(const SqlValue& value) {
    if (const auto text = sql_text(value)) return *text;
    return nullptr;
}

}  // namespace

const std::vector<LogSource>& SOURCES() {
    static const std::vector<LogSource> sources{
        {TABLE_CRASH_LOGS,
         "id",
         {"id", "timestamp", "error_message"},
         "crash_logs.json",
         [](const Row& row) {
             // The indexes follow the column list just above; reordering the columns means
             // changing them here too.
             return ordered_json{{"log_id", id_value(row[0])},
                                 {"timestamp", text_value(row[1])},
                                 {"error_details", text_value(row[2])}};
         }},
        {TABLE_SYSTEM_LOGS,
         "id",
         {"id", "timestamp", "log_level", "error_message"},
         "system_logs.json",
         [](const Row& row) {
             return ordered_json{{"log_id", id_value(row[0])},
                                 {"timestamp", text_value(row[1])},
                                 {"level", text_value(row[2])},
                                 {"message", text_value(row[3])}};
         }},
    };
    return sources;
}

// No rows give an empty array, "[]".
std::string rows_to_json_text(const LogSource& source, const std::vector<Row>& rows) {
    ordered_json array = ordered_json::array();
    for (const Row& row : rows) array.push_back(source.row_to_dict(row));
    // A stray byte that is not UTF-8 becomes U+FFFD rather than losing the report.
    return array.dump(2, ' ', true, ordered_json::error_handler_t::replace);
}

}  // namespace quorvane
