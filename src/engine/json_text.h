#pragma once
// The JSON texts the system writes: members in insertion order, ", " and ": "
// as separators, non-ASCII characters as \u escapes, no final line break.

#include <string>

#include <nlohmann/json.hpp>

namespace quorvane {

std::string to_json_text(const nlohmann::ordered_json& value);
// The same with line breaks and `indent` blanks per level.
std::string to_json_text_indented(const nlohmann::ordered_json& value, int indent);

}  // namespace quorvane
