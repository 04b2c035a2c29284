#pragma once
// System Restore points: the listing as the WMI class SystemRestore of
// root\default gives it, and the removal of one point by its sequence number.
// The stand-in reads and changes the points that the simulated tools keep in
// machine.json ("system_restore": {"points": [...]}) under the machine's lock.
// Knobs in machine.json "knobs": "wmi_restore_points" {mode: "fail", message}
// fails the query; "remove_restore_point" {mode: "fail", exit_code} makes the
// removal return that code, {mode: "no_library"} finds no library.

#include <cstdint>
#include <string>
#include <vector>

namespace quorvane::platform {

// One instance, in the WMI form: CreationTime is a CIM date-time text
// ("yyyymmddHHMMSS.ffffff+UUU", UTC), the type and sequence are integers.
struct WmiRestorePoint {
    std::string CreationTime;
    std::string Description;
    std::int64_t RestorePointType = 0;
    std::int64_t SequenceNumber = 0;
};

struct WmiRestorePointQuery {
    bool ok = false;
    std::string error;  // why the query failed
    std::vector<WmiRestorePoint> instances;
};

// All instances, in the order the service keeps them.
WmiRestorePointQuery query_system_restore_points();

struct RestorePointRemoval {
    bool library_found = true;  // false: the System Restore library is not in the system folder
    std::uint32_t code = 0;     // the Windows error code the call returned, 0 on success
};

// Removes the point with that sequence number. On Windows the library is
// loaded from the system folder only.
RestorePointRemoval remove_restore_point(std::uint32_t sequence_number);

}  // namespace quorvane::platform
