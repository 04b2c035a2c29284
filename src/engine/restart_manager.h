#pragma once
// Gathers which installed drivers asked for a restart and schedules the
// Windows restart in 60 seconds when the user agrees.

#include <string>
#include <vector>

#include "engine/tool_runner.h"
#include "engine/update_callbacks.h"
#include "engine/update_record.h"

namespace quorvane {

class RestartManager {
public:
    explicit RestartManager(UpdateLogFn log_cb = nullptr);

    void check_driver(const UpdateRecord& record);
    // True when the restart was scheduled; false when none was needed or the command failed.
    bool reboot_if_needed();
    void cancel_reboot();

    UpdateLogFn log_cb;
    ToolRunner run_tool = run_tool_hidden;  // runs shutdown
    bool reboot_required = false;
    std::vector<std::string> trigger_drivers;

private:
    void log(const std::string& message, const std::string& level) const;
};

}  // namespace quorvane
