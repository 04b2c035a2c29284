#pragma once
// JSON text as the store writes it and the backend hashes signed bodies: members
// in their own order, ", " between items, ": " after keys, no indentation,
// everything outside ASCII as \u escapes.

#include <string>

#include <nlohmann/json.hpp>

namespace quorvane {

std::string to_json_text(const nlohmann::ordered_json& value);
std::string to_json_text(const nlohmann::json& value);

// The same text, with `invalid_utf8` deciding what a malformed string does
// (the overloads above replace it; strict throws nlohmann::json::type_error).
std::string to_json_text(const nlohmann::ordered_json& value, nlohmann::ordered_json::error_handler_t invalid_utf8);

}  // namespace quorvane
