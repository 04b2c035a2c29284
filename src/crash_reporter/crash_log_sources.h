#pragma once
// The store tables that feed a crash report: what is read of each, how a row
// becomes JSON, the archive member it goes to, and which rows are marked after.

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database/sqlite_connection.h"

namespace quorvane {

struct LogSource {
    std::string table;
    std::string id_column;
    // The id column first: marking takes each row's id from position 0.
    std::vector<std::string> select_columns;
    std::string payload_filename;
    // One object per row, values by position in `select_columns`, keys in a fixed order.
    std::function<nlohmann::ordered_json(const Row&)> row_to_dict;
};

// Reading, packing and marking follow this order.
const std::vector<LogSource>& SOURCES();

// The JSON member: an array of one object per row, indented by two, pure ASCII
// (everything else as \u escapes), no newline after the closing bracket.
std::string rows_to_json_text(const LogSource& source, const std::vector<Row>& rows);

}  // namespace quorvane
