#pragma once
// JSON text as the store writes it: members in their own order, ", " between
// items, ": " after keys, no indentation, everything outside ASCII as \u escapes.

#include <string>

#include <nlohmann/json.hpp>

namespace quorvane {

std::string to_json_text(const nlohmann::ordered_json& value);
std::string to_json_text(const nlohmann::json& value);

}  // namespace quorvane
