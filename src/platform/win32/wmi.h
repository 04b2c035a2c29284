#pragma once
// Queries of the management service (WMI) over COM, for the system report,
// the machine identity and the restore points.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorvane::platform::wmi {

// One property as it came: a text, a number, or neither (null, or a kind not read here).
struct Value {
    std::optional<std::string> text;
    std::optional<std::int64_t> number;
};
using Row = std::map<std::string, Value>;

struct Answer {
    bool ok = false;
    std::string error;  // "0x8004100E: <the system's text>" when the query failed
    std::vector<Row> rows;
};

// Runs `query` (WQL) in `name_space` ("ROOT\\CIMV2") and reads the named
// properties of every row. Any thread: COM is set up for it as needed.
Answer query(const std::string& name_space, const std::string& query, const std::vector<std::string>& properties);

// The number of a property, or nothing when it has none.
std::optional<std::int64_t> number(const Row& row, const std::string& name);
// The text of a property, or "" when it has none.
std::string text(const Row& row, const std::string& name);

}  // namespace quorvane::platform::wmi
