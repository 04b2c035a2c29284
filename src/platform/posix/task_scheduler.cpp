#include "platform/task_scheduler.h"

#include <regex>

#include <nlohmann/json.hpp>

#include "platform/posix/sim_machine_file.h"

namespace quorvane::platform {
namespace {

using nlohmann::json;

constexpr std::int32_t hresult(std::uint32_t code) { return static_cast<std::int32_t>(code); }

const TaskSchedulerStatus UNAVAILABLE{hresult(0x80070422u),
                                      "The service cannot be started, either because it is disabled or because it has "
                                      "no enabled devices associated with it."};
const TaskSchedulerStatus DENIED{hresult(0x80070005u), "Access is denied."};
const TaskSchedulerStatus MALFORMED{hresult(0x80041318u),
                                    "The task XML contains a value which is incorrectly formatted or out of range."};
const TaskSchedulerStatus NOT_FOUND{TASK_E_NOT_FOUND, "The system cannot find the file specified."};
const TaskSchedulerStatus EXISTS{hresult(0x800700B7u), "Cannot create a file when that file already exists."};

std::string task_key(const std::string& folder, const std::string& name) {
    std::string path = folder.empty() ? "\\" : folder;
    if (path.back() != '\\') path += '\\';
    return path + name;
}

std::string mode_of(const json& state) {
    const auto knobs = state.find("knobs");
    if (knobs == state.end() || !knobs->is_object()) return {};
    return knobs->value("mode", std::string());
}

// The state under its lock; an unreadable file is a service that does not answer.
std::optional<json> read_state() {
    const auto file = sim_state_file("task_scheduler.json");
    if (!file) return std::nullopt;
    std::error_code ec;
    if (!std::filesystem::exists(*file, ec)) return json::object();
    return read_sim_state(*file);
}

template <typename Change>
TaskSchedulerStatus change_state(Change change) {
    const auto file = sim_state_file("task_scheduler.json");
    if (!file) return UNAVAILABLE;
    TaskSchedulerStatus status;
    const bool done = change_sim_state(*file, [&](json& state) {
        if (mode_of(state) == "unavailable") {
            status = UNAVAILABLE;
            return false;
        }
        json& tasks = state["tasks"];
        if (!tasks.is_object()) tasks = json::object();
        return change(state, tasks, status);
    });
    if (!done) return UNAVAILABLE;
    return status;
}

bool well_formed(const TaskDefinition& d) {
    static const std::regex boundary(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2})");
    if (d.triggers.empty() || d.actions.empty()) return false;
    for (const auto& t : d.triggers) {
        if (t.type < TaskTrigger::TIME || t.type > TaskTrigger::WEEKLY) return false;
        if (!std::regex_match(t.start_boundary, boundary)) return false;
        if (t.type == TaskTrigger::WEEKLY && (t.days_of_week <= 0 || t.days_of_week > 0x7F)) return false;
    }
    for (const auto& a : d.actions)
        if (a.type != TaskAction::EXEC || a.path.empty()) return false;
    return true;
}

json to_json(const TaskDefinition& d, int logon_type) {
    json triggers = json::array();
    for (const auto& t : d.triggers) {
        json trigger{{"Type", t.type}, {"StartBoundary", t.start_boundary}, {"Enabled", t.enabled}};
        if (t.type == TaskTrigger::WEEKLY) trigger["DaysOfWeek"] = t.days_of_week;
        triggers.push_back(std::move(trigger));
    }
    json actions = json::array();
    for (const auto& a : d.actions)
        actions.push_back({{"Type", a.type},
                           {"Path", a.path},
                           {"Arguments", a.arguments},
                           {"WorkingDirectory", a.working_directory}});
    return {{"Triggers", triggers},
            {"Actions", actions},
            {"Principal", {{"LogonType", d.logon_type}, {"RunLevel", d.run_level}}},
            {"Settings",
             {{"Enabled", d.enabled},
              {"StartWhenAvailable", d.start_when_available},
              {"StopIfGoingOnBatteries", d.stop_if_going_on_batteries},
              {"DisallowStartIfOnBatteries", d.disallow_start_if_on_batteries}}},
            {"RegistrationLogonType", logon_type}};
}

TaskDefinition from_json(const json& j) {
    TaskDefinition d;
    for (const auto& t : j.value("Triggers", json::array()))
        d.triggers.push_back({t.value("Type", 0), t.value("StartBoundary", std::string()), t.value("DaysOfWeek", 0),
                              t.value("Enabled", false)});
    for (const auto& a : j.value("Actions", json::array()))
        d.actions.push_back({a.value("Type", -1), a.value("Path", std::string()), a.value("Arguments", std::string()),
                             a.value("WorkingDirectory", std::string())});
    const json principal = j.value("Principal", json::object());
    d.logon_type = principal.value("LogonType", 0);
    d.run_level = principal.value("RunLevel", 0);
    const json settings = j.value("Settings", json::object());
    d.enabled = settings.value("Enabled", false);
    d.start_when_available = settings.value("StartWhenAvailable", false);
    d.stop_if_going_on_batteries = settings.value("StopIfGoingOnBatteries", true);
    d.disallow_start_if_on_batteries = settings.value("DisallowStartIfOnBatteries", true);
    return d;
}

}  // namespace

TaskSchedulerStatus task_scheduler_connect() {
    const auto state = read_state();
    if (!state || mode_of(*state) == "unavailable") return UNAVAILABLE;
    return {};
}

TaskSchedulerStatus delete_scheduled_task(const std::string& folder, const std::string& name) {
    return change_state([&](const json& state, json& tasks, TaskSchedulerStatus& status) {
        if (mode_of(state) == "denied") {
            status = DENIED;
            return false;
        }
        if (!tasks.contains(task_key(folder, name))) {
            status = NOT_FOUND;
            return false;
        }
        tasks.erase(task_key(folder, name));
        return true;
    });
}

TaskSchedulerStatus register_scheduled_task(const std::string& folder, const std::string& name,
                                            const TaskDefinition& definition, int flags, int logon_type) {
    return change_state([&](const json& state, json& tasks, TaskSchedulerStatus& status) {
        const std::string mode = mode_of(state);
        if (mode == "denied") {
            status = DENIED;
            return false;
        }
        if (mode == "rejected" || !well_formed(definition) || (flags & TASK_CREATE_OR_UPDATE) == 0) {
            status = MALFORMED;
            return false;
        }
        const bool exists = tasks.contains(task_key(folder, name));
        if (exists && (flags & 4) == 0) {
            status = EXISTS;
            return false;
        }
        if (!exists && (flags & 2) == 0) {
            status = NOT_FOUND;
            return false;
        }
        tasks[task_key(folder, name)] = to_json(definition, logon_type);
        return true;
    });
}

std::optional<TaskDefinition> read_scheduled_task(const std::string& folder, const std::string& name) {
    const auto state = read_state();
    if (!state || mode_of(*state) == "unavailable") return std::nullopt;
    const auto tasks = state->find("tasks");
    if (tasks == state->end() || !tasks->is_object() || !tasks->contains(task_key(folder, name))) return std::nullopt;
    return from_json((*tasks)[task_key(folder, name)]);
}

}  // namespace quorvane::platform
