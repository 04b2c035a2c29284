#pragma once
// Rolls a published driver package ("oem<digits>.inf") back with pnputil.

#include <string>

#include "engine/tool_runner.h"
#include "engine/update_callbacks.h"

namespace quorvane {

class RollbackService {
public:
    explicit RollbackService(UpdateLogFn log_cb = nullptr);

    // False for a failed rollback or a name that is not a published package
    // name; errors of the command runner reach the caller.
    bool rollback_driver(const std::string& published_inf);

    UpdateLogFn log_cb;
    ToolRunner run_tool = run_tool_hidden;  // runs pnputil

private:
    void log(const std::string& message, const std::string& level) const;
};

}  // namespace quorvane
