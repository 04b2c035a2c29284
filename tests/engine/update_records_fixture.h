#pragma once
// Update entries written as JSON in a test, taken as the engine takes them.

#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/update_record.h"

namespace quorvane::test {

// An update entry as the engine takes it; a refused entry fails the test.
inline UpdateRecord as_record(const nlohmann::json& entry) {
    UpdateRecordParse parsed = parse_update_record(entry);
    if (!parsed.record) throw std::invalid_argument("test entry refused: " + parsed.refused);
    return std::move(*parsed.record);
}

inline std::vector<UpdateRecord> as_records(const std::vector<nlohmann::json>& entries) {
    std::vector<UpdateRecord> records;
    for (const auto& entry : entries) records.push_back(as_record(entry));
    return records;
}

}  // namespace quorvane::test
