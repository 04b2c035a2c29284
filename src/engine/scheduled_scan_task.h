#pragma once
// The automatic-scan schedule mirrored into one Task Scheduler task that starts
// the installed program with "--auto-scan".

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/task_scheduler.h"

namespace quorvane {

class Database;

// What a schedule record asks of the task: with `register_task` false the task
// is only removed.
struct ScheduledTaskPlan {
    bool register_task = false;
    platform::TaskDefinition definition;
};

// The day mask of the record's day numbers (1 Sunday ... 7 Saturday); numbers
// outside that range add nothing.
int schedule_day_mask(const nlohmann::json& days);

// The task for a schedule record, started from `program`; `today` ("yyyy-mm-dd")
// stands in for a missing date. Throws std::invalid_argument for an enabled
// record without a readable type or time.
ScheduledTaskPlan schedule_task_plan(const nlohmann::json& record, const std::string& today,
                                     const std::filesystem::path& program);

class ScheduledScanTask {
public:
    explicit ScheduledScanTask(Database* database);

    // Brings the task in line with the record: a disabled record removes it, an
    // enabled one creates or replaces it in one step. False, with a row in
    // system_logs, when the task could not be brought in line.
    bool update_windows_scheduler(const nlohmann::json& schedule);

    // The installed main executable named by the installer's Uninstall entry
    // (the machine's keys first); nothing when no entry names one that exists.
    static std::optional<std::filesystem::path> get_install_path_from_registry();

    // What the last failed update logged; empty after one that succeeded.
    const std::string& last_error() const { return last_error_; }

    // The program the task starts: the running one, which must be the installed
    // one. Replaceable in tests.
    std::function<std::optional<std::filesystem::path>()> running_program;

private:
    void log(const std::string& message, const std::string& level);
    Database* database_;
    std::string last_error_;
};

}  // namespace quorvane
