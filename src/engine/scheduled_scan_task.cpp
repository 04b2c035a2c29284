#include "engine/scheduled_scan_task.h"

#include <cstdio>
#include <stdexcept>

#include "base/app_state.h"
#include "base/config.h"
#include "platform/local_time.h"
#include "core/database/store_event_logger.h"
#include "platform/program_file.h"
#include "platform/registry.h"
#include "platform/window_messages.h"
#include "platform/windows_folders.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string CONTEXT = "Scheduler Updater";
const std::string ROOT_FOLDER = "\\";

std::string text_member(const json& record, const char* key) {
    const auto it = record.find(key);
    if (it == record.end() || !it->is_string()) throw std::invalid_argument(std::string("the schedule has no ") + key);
    return it->get<std::string>();
}

// "HH:mm" or "HH:mm:ss" as "HH:mm:ss".
std::string boundary_time(const std::string& time) {
    int h = 0, m = 0, s = 0;
    char tail = 0;
    const int parts = std::sscanf(time.c_str(), "%d:%d:%d%c", &h, &m, &s, &tail);
    if (parts == 2 && time.find(':', time.find(':') + 1) == std::string::npos) s = 0;
    else if (parts != 3)
        throw std::invalid_argument("the schedule's time is not a time: " + time);
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59)
        throw std::invalid_argument("the schedule's time is out of range: " + time);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, m, s);
    return text;
}

std::string status_text(const platform::TaskSchedulerStatus& status) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(status.hresult));
    return std::string(code) + " " + status.message;
}

// An InstallLocation as a folder of this machine: a drive path of the simulated
// machine, or a path of the host as it is.
std::optional<fs::path> location_folder(const std::string& location) {
    if (location.size() >= 2 && location[1] == ':') return platform::windows_folder(location);
    if (!location.empty() && location.front() == '/') return fs::path(location);
    return std::nullopt;
}

}  // namespace

int schedule_day_mask(const json& days) {
    int mask = 0;
    if (!days.is_array()) return mask;
    for (const auto& day : days)
        if (day.is_number_integer() && day.get<int>() >= 1 && day.get<int>() <= 7) mask |= 1 << (day.get<int>() - 1);
    return mask;
}

ScheduledTaskPlan schedule_task_plan(const json& record, const std::string& today, const fs::path& program) {
    ScheduledTaskPlan plan;
    if (!record.is_object() || record.value("enabled", json(false)) != json(true)) return plan;
    const std::string type = text_member(record, "type");
    platform::TaskTrigger trigger;
    trigger.type = type == "daily"    ? platform::TaskTrigger::DAILY
                   : type == "weekly" ? platform::TaskTrigger::WEEKLY
                                      : platform::TaskTrigger::TIME;
    if (trigger.type == platform::TaskTrigger::WEEKLY)
        trigger.days_of_week = schedule_day_mask(record.value("days", json::array()));
    const auto date = record.find("date");
    const std::string day = date != record.end() && date->is_string() ? date->get<std::string>() : today;
    trigger.start_boundary = day + "T" + boundary_time(text_member(record, "time"));
    trigger.enabled = true;

    platform::TaskAction action;
    action.path = program.string();
    action.arguments = AppValidArgs::ARGS_AUTO_SCAN;
    action.working_directory = program.parent_path().string();

    plan.register_task = true;
    plan.definition.triggers = {trigger};
    plan.definition.actions = {action};
    plan.definition.logon_type = platform::TaskDefinition::LOGON_INTERACTIVE_TOKEN;
    plan.definition.run_level = platform::TaskDefinition::RUNLEVEL_HIGHEST;
    plan.definition.enabled = true;
    plan.definition.start_when_available = true;
    plan.definition.stop_if_going_on_batteries = false;
    plan.definition.disallow_start_if_on_batteries = false;
    return plan;
}

ScheduledScanTask::ScheduledScanTask(Database* database)
    : running_program(platform::running_program_file), database_(database) {}

void ScheduledScanTask::log(const std::string& message, const std::string& level) {
    if (level == "WARNING") last_error_ = message;
    record_store_event(database_, message, level, CONTEXT);
}

std::optional<fs::path> ScheduledScanTask::get_install_path_from_registry() {
    static const char* const KEYS[] = {"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
                                       "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"};
    const std::string exe = platform::native_executable_name(Config::APP_EXE_NAME);
    for (const auto hive : {platform::RegistryHive::LocalMachine, platform::RegistryHive::CurrentUser}) {
        for (const char* key : KEYS) {
            const auto location = platform::registry_get_value(
                hive, std::string(key) + "\\" + AppConstants::APP_REG_NAME, "InstallLocation");
            if (!location || location->empty()) continue;
            const auto folder = location_folder(*location);
            if (!folder) continue;
            const fs::path path = *folder / exe;
            std::error_code ec;
            if (fs::exists(path, ec)) return path;
        }
    }
    return std::nullopt;
}

bool ScheduledScanTask::update_windows_scheduler(const json& schedule) {
    last_error_.clear();
    try {
        const auto connected = platform::task_scheduler_connect();
        if (!connected.ok()) {
            log("COM Error: " + status_text(connected), "WARNING");
            return false;
        }
        const bool enabled = schedule.is_object() && schedule.value("enabled", json(false)) == json(true);
        if (!enabled) {
            // Removing needs no program: "Never" always takes the task away.
            const auto removed = platform::delete_scheduled_task(ROOT_FOLDER, AppConstants::TASK_SCH_NAME);
            if (!removed.ok() && removed.hresult != platform::TASK_E_NOT_FOUND) {
                log("COM Error: " + status_text(removed), "WARNING");
                return false;
            }
            return true;
        }
        const auto installed = get_install_path_from_registry();
        if (!installed) {
            log("Scheduler Aborted: Application EXE path not found in Registry.", "WARNING");
            return false;
        }
        // The task runs with the highest rights, so it starts the running
        // program's own file, never a path that a user-writable key names.
        const auto program = running_program ? running_program() : std::nullopt;
        std::error_code ec;
        if (!program || !fs::equivalent(*program, *installed, ec)) {
            log("Scheduler Aborted: the running program is not the installed one (" + installed->string() + ").",
                "WARNING");
            return false;
        }
        const ScheduledTaskPlan plan = schedule_task_plan(schedule, get_currrent_date("%Y-%m-%d"), *program);
        const auto registered = platform::register_scheduled_task(ROOT_FOLDER, AppConstants::TASK_SCH_NAME,
                                                                  plan.definition, platform::TASK_CREATE_OR_UPDATE,
                                                                  platform::TaskDefinition::LOGON_INTERACTIVE_TOKEN);
        if (!registered.ok()) {
            log("COM Error: " + status_text(registered), "WARNING");
            return false;
        }
        log("Task '" + AppConstants::TASK_SCH_NAME + "' successfully created via COM DLL.", "INFO");
        return true;
    } catch (const std::exception& e) {
        log(std::string("COM Error: ") + e.what(), "WARNING");
        return false;
    }
}

}  // namespace quorvane
