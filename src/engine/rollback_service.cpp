#include "engine/rollback_service.h"

#include "base/text.h"
#include "engine/backup_service.h"

namespace quorvane {

RollbackService::RollbackService(UpdateLogFn log_cb_) : log_cb(std::move(log_cb_)) {}

void RollbackService::log(const std::string& message, const std::string& level) const {
    if (log_cb) log_cb(message, level);
}

bool RollbackService::rollback_driver(const std::string& published_inf) {
    log("Initiating emergency system PnP driver rollback for: " + published_inf, "warning");
    // Only a published name goes to pnputil, never text that could read as a switch or a path.
    if (!matches_oem_inf_pattern(published_inf)) {
        log("Windows Deployment Engine failed to roll back package: " + published_inf +
                ". Details: not a published driver package name",
            "error");
        return false;
    }
    const ToolResult result = run_tool({"pnputil", "/rollback-driver", published_inf}, 120, {});
    result.rethrow_failure();
    if (result.exit_code() != 0) {
        const std::string detail = trimmed(result.result.err);
        log("Windows Deployment Engine failed to roll back package: " + published_inf + ". Details: " + detail,
            "error");
        return false;
    }
    log("Rollback process completed for driver package: " + published_inf, "success");
    return true;
}

}  // namespace quorvane
