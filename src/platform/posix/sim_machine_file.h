#pragma once
// The simulated machine's state files in the simulated root (machine.json, the
// Task Scheduler's file and the registry), read and changed under the same lock
// files the simulated tools take, and replaced atomically.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace quorvane::platform {

// The state file `name` in the simulated root; nothing without a root.
std::optional<std::filesystem::path> sim_state_file(const std::string& name);

// Reads the file under its lock ("<file>.lock"); nothing when it is missing,
// unreadable or holds no JSON object, `error` then says why.
std::optional<nlohmann::json> read_sim_state(const std::filesystem::path& file, std::string* error = nullptr);

// Re-reads the file under its lock (a missing file reads as `when_missing`),
// lets `change` edit it and writes it back when `change` returns true. False,
// with `error`, when the file cannot be read or written; a file that holds no
// JSON object is never overwritten.
bool change_sim_state(const std::filesystem::path& file, const std::function<bool(nlohmann::json&)>& change,
                      std::string* error = nullptr, const nlohmann::json& when_missing = nlohmann::json::object());

}  // namespace quorvane::platform
