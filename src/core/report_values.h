#pragma once
// How values of the system report are written wherever they are shown: one
// rule for sizes, one for lists shown by their first entry, one for fields
// that are missing.

#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quorvane::report_values {

// The object under `key`, or an empty object when there is none.
const nlohmann::json& component(const nlohmann::json& report, const char* key);

// A field as text: text as it is, other values in JSON form, `fallback` when
// the field is missing or null.
std::string text_field(const nlohmann::json& component, const char* key, const std::string& fallback);

// A size in gigabytes: whole numbers as they are, fractions in the shortest
// form that reads back the same, with at least one digit after the point
// (16.0, 15.92, 7.9); a missing size is 0.
std::string gigabytes(const nlohmann::json& component, const char* key = "total_gb");

// The first entry of a list of `count`, followed by " + N more" for the others.
std::string first_and_more(const std::string& first, std::size_t count);

// One line per entry, joined by line feeds; `empty_text` for no entries.
std::string lines_or(const std::vector<std::string>& lines, const std::string& empty_text);

}  // namespace quorvane::report_values
