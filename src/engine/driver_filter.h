#pragma once

#include <set>
#include <string>

#include "engine/driver.h"

namespace quorvane {

class DriverFilter {
public:
    static inline const std::set<std::string> BLOCKED_CLASSES = {
        "WPD", "Volume", "SoftwareDevice", "VolumeSnapshot", "SecurityDevices", "SoftwareComponent"};
    static inline const std::set<std::string> BACKUP_BLOCKED_PREFIXES = {"ROOT\\"};
    static inline const std::set<std::string> SCAN_BLOCKED_PREFIXES = {};

    // Backup list: named, not of a blocked class, not root-enumerated.
    static bool should_include(const Driver& driver);
    // Scan list: as the backup list, but root-enumerated devices pass.
    static bool scan_should_include(const Driver& driver);
    static bool scan_target_drivers(const Driver& driver);
};

}  // namespace quorvane
