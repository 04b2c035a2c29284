#pragma once
// The Task Scheduler: connect to the service, delete a task, register a task
// definition, read one back. The stand-in keeps the tasks in
// "task_scheduler.json" of the simulated root ({"tasks": {"\\Name": {...}}},
// the definition under the service's own property names), under a lock.
// Its knob, {"knobs": {"mode": ...}} in the same file: "unavailable" (the
// service cannot be reached), "denied" (deleting and registering are refused),
// "rejected" (every definition is refused as malformed).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvane::platform {

struct TaskTrigger {
    static constexpr int TIME = 1;  // once
    static constexpr int DAILY = 2;
    static constexpr int WEEKLY = 3;
    int type = TIME;
    std::string start_boundary;  // local time "yyyy-mm-ddThh:mm:ss", no zone
    int days_of_week = 0;        // weekly: bit 0 Sunday ... bit 6 Saturday
    bool enabled = true;
};

struct TaskAction {
    static constexpr int EXEC = 0;
    int type = EXEC;
    std::string path;
    std::string arguments;
    std::string working_directory;
};

struct TaskDefinition {
    static constexpr int LOGON_INTERACTIVE_TOKEN = 3;
    static constexpr int RUNLEVEL_HIGHEST = 1;
    std::vector<TaskTrigger> triggers;
    std::vector<TaskAction> actions;
    int logon_type = LOGON_INTERACTIVE_TOKEN;  // Principal.LogonType
    int run_level = 0;                         // Principal.RunLevel
    bool enabled = true;                       // Settings.Enabled
    bool start_when_available = false;
    bool stop_if_going_on_batteries = true;
    bool disallow_start_if_on_batteries = true;
};

// The outcome of one call: 0 is success, else the service's HRESULT and its text.
struct TaskSchedulerStatus {
    std::int32_t hresult = 0;
    std::string message;
    bool ok() const { return hresult == 0; }
};

inline constexpr int TASK_CREATE_OR_UPDATE = 6;
inline constexpr std::int32_t TASK_E_NOT_FOUND = static_cast<std::int32_t>(0x80070002u);

// Connects to the service of this computer as the current user.
TaskSchedulerStatus task_scheduler_connect();
// Deletes the task `name` in the folder `folder` ("\" is the root).
TaskSchedulerStatus delete_scheduled_task(const std::string& folder, const std::string& name);
// Registers the definition under `name`: flags TASK_CREATE_OR_UPDATE create it or
// replace an existing one in one step; other flags create only (2) or update only (4).
TaskSchedulerStatus register_scheduled_task(const std::string& folder, const std::string& name,
                                            const TaskDefinition& definition, int flags, int logon_type);
// The registered definition, or nothing when there is none (or no service).
std::optional<TaskDefinition> read_scheduled_task(const std::string& folder, const std::string& name);

}  // namespace quorvane::platform
