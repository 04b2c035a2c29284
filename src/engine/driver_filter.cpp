#include "engine/driver_filter.h"

namespace quorvane {
namespace {

bool passes(const Driver& driver, const std::set<std::string>& blocked_prefixes) {
    if (driver.name.empty()) return false;
    if (driver.pnp_class && DriverFilter::BLOCKED_CLASSES.count(*driver.pnp_class)) return false;
    if (!driver.device_id.empty()) {
        for (const auto& prefix : blocked_prefixes) {
            if (driver.device_id.starts_with(prefix)) return false;
        }
    }
    return true;
}

}  // namespace

bool DriverFilter::should_include(const Driver& driver) { return passes(driver, BACKUP_BLOCKED_PREFIXES); }

bool DriverFilter::scan_should_include(const Driver& driver) { return passes(driver, SCAN_BLOCKED_PREFIXES); }

bool DriverFilter::scan_target_drivers(const Driver&) { return false; }

}  // namespace quorvane
