#pragma once
// The computer's System Restore points as the Restore Point tab lists them,
// the removal of one point with the texts the user is shown, and the start of
// the Windows restore wizard.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/tool_runner.h"
#include "platform/system_restore.h"

namespace quorvane {

class Database;

struct RestorePointRecord {
    std::string time;         // local time, "%Y-%m-%d %I:%M %p"
    std::string description;  // "Automatic Restore Point" for the service's scheduled checkpoints
    std::int64_t type = 0;
    std::int64_t sequence = 0;
};

// The text of the Type column: the type's name, or its code in digits.
std::string restore_point_type_text(std::int64_t code);

// The records of the instances, newest (highest sequence) first. Throws
// std::runtime_error when a creation time does not read.
std::vector<RestorePointRecord> restore_point_records(const std::vector<platform::WmiRestorePoint>& instances);

using RestorePointQuery = std::function<platform::WmiRestorePointQuery()>;

// The listing: empty when the query or a record fails, with one WARNING row
// ("WMI Error: ...", context "Restore Point Loader") written through `database`.
std::vector<RestorePointRecord> list_restore_points(
    Database* database, const RestorePointQuery& query = platform::query_system_restore_points);

// Removes one point: (true, "Success"), or false with the text to show.
std::pair<bool, std::string> delete_restore_point(std::int64_t sequence);

// Starts the Windows restore wizard through PowerShell, which ends once the
// wizard runs on its own; waits for PowerShell. Empty when the wizard started,
// else why not: PowerShell could not start, ran past its time-out, or ended
// with a non-zero code (with what it said).
std::string launch_restore_wizard(const ToolRunner& run_tool = run_tool_hidden);

}  // namespace quorvane
