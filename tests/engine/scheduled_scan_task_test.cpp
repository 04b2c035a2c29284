/*
 * Checks how a stored schedule record becomes a Windows scheduled task. The first group calls the
 * pure planning function with a fixed date and compares the trigger, action and settings it
 * returns. The second drives the updater against a simulated scheduler whose state is a JSON file,
 * with the install folder read from a simulated registry. Those tests register a task first, then
 * change the record, the registry or the service's mode, and look at both the stored task and the
 * logged events. A refused or failed change must leave the earlier task in place.
 */
#include "engine/scheduled_scan_task.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/local_time.h"
#include "support/installed_program.h"
#include "support/scoped_env.h"
#include "support/sim_root.h"
#include "support/temp_dir.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using platform::TaskTrigger;

// Today's date is passed in as 2025-03-02, so the expected start times do not depend on the day
// the test runs.
TEST(ScheduleTaskPlan, RecordsBecomeTheirTriggers) {
    const fs::path program = "/opt/Quorvane/Quorvane";
    struct Case {
        json record;
        int type;
        // Date and time joined by a T. The "once" record brings its own date, while the others
        // start on the date passed in. A time without seconds, such as 07:30, is completed to
        // 07:30:00.
        std::string boundary;
        // Bit mask in which day n sets bit n-1. Days 2 and 6 give 0x02 + 0x20 = 0x22, and {6, 2,
        // 4, 2} gives 0x02 + 0x08 + 0x20 = 0x2A, so neither order nor a repeated day matters. It
        // stays 0 for triggers that are not weekly.
        int days;
    };
    const std::vector<Case> cases{
        {{{"enabled", true}, {"type", "once"}, {"time", "21:15:00"}, {"date", "2025-04-10"}},
         TaskTrigger::TIME,
         "2025-04-10T21:15:00",
         0},
        {{{"enabled", true}, {"type", "daily"}, {"time", "07:30:00"}}, TaskTrigger::DAILY, "2025-03-02T07:30:00", 0},
        {{{"enabled", true}, {"type", "daily"}, {"time", "07:30"}}, TaskTrigger::DAILY, "2025-03-02T07:30:00", 0},
        {{{"enabled", true}, {"type", "weekly"}, {"time", "21:05:00"}, {"days", {2, 6}}},
         TaskTrigger::WEEKLY,
         "2025-03-02T21:05:00",
         0x22},
        {{{"enabled", true}, {"type", "weekly"}, {"time", "09:00:00"}, {"days", {6, 2, 4, 2}}},
         TaskTrigger::WEEKLY,
         "2025-03-02T09:00:00",
         0x2A},
        {{{"enabled", true}, {"type", "weekly"}, {"time", "09:00:00"}, {"days", {2, 3, 4, 5, 6, 7, 1}}},
         TaskTrigger::WEEKLY,
         "2025-03-02T09:00:00",
         0x7F},
        {{{"enabled", true}, {"type", "weekly"}, {"time", "09:00:00"}, {"days", {1}}},
         TaskTrigger::WEEKLY,
         "2025-03-02T09:00:00",
         0x01},
        // Another type is a one-time trigger; without a date it starts today.
        {{{"enabled", true}, {"type", "hourly"}, {"time", "10:00:00"}}, TaskTrigger::TIME, "2025-03-02T10:00:00", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record.dump());
        const auto plan = schedule_task_plan(c.record, "2025-03-02", program);
        // Fatal, because the definition is worth checking only when the plan asks for a
        // registration.
        ASSERT_TRUE(plan.register_task);
        const auto& d = plan.definition;
        ASSERT_EQ(d.triggers.size(), 1u);
        EXPECT_EQ(d.triggers[0].type, c.type);
        EXPECT_EQ(d.triggers[0].start_boundary, c.boundary);
        EXPECT_EQ(d.triggers[0].days_of_week, c.days);
        EXPECT_TRUE(d.triggers[0].enabled);
        ASSERT_EQ(d.actions.size(), 1u);
        EXPECT_EQ(d.actions[0].type, 0);
        EXPECT_EQ(d.actions[0].path, "/opt/Quorvane/Quorvane");
        EXPECT_EQ(d.actions[0].arguments, "--auto-scan");
        // The working directory is the folder of the program passed in, not a separate setting.
        EXPECT_EQ(d.actions[0].working_directory, "/opt/Quorvane");
        EXPECT_EQ(d.logon_type, 3);
        EXPECT_EQ(d.run_level, 1);
        // A start that was missed is made up later, and the two battery settings checked next
        // neither stop nor prevent a run.
        EXPECT_TRUE(d.enabled && d.start_when_available);
        EXPECT_FALSE(d.stop_if_going_on_batteries || d.disallow_start_if_on_batteries);
    }
}

// Two different outcomes. A record that is not enabled gives a plan without registration, whereas
// an enabled one with missing or malformed parts throws.
TEST(ScheduleTaskPlan, DisabledRecordsOnlyRemoveAndBrokenOnesAreRefused) {
    // Only a boolean true counts as enabled. A missing field, a null record and the string "true"
    // all end as "do not register", even where type and time are valid.
    for (const json& record :
         {json{{"enabled", false}, {"type", "never"}}, json{{"type", "daily"}, {"time", "07:00:00"}}, json(nullptr),
          json{{"enabled", "true"}, {"type", "daily"}, {"time", "07:00:00"}}})
        EXPECT_FALSE(schedule_task_plan(record, "2025-03-02", "/p/Quorvane").register_task) << record.dump();
    // A missing type is refused, unlike the unknown type "hourly" above, which falls back to a
    // one-time trigger. The hour 25 has the right form but is out of range, so values are checked
    // as well.
    for (const json& record :
         {json{{"enabled", true}, {"time", "07:00:00"}}, json{{"enabled", true}, {"type", "daily"}},
          json{{"enabled", true}, {"type", "daily"}, {"time", "7 o'clock"}},
          json{{"enabled", true}, {"type", "daily"}, {"time", "25:00:00"}}})
        EXPECT_THROW(schedule_task_plan(record, "2025-03-02", "/p/Quorvane"), std::invalid_argument) << record.dump();
}

// The task updater against the Task Scheduler stand-in of a simulated machine,
// with the running test program installed as the main executable.
class ScheduledTask : public ::testing::Test {
protected:
    // Reads the environment from sim, which is declared before env_ and is therefore already
    // built.
    ScheduledTask() : env_(as_optional(sim.env())) {}

    // The two map types do not convert into each other, so the new map is built from the iterator
    // range, which wraps each string in an optional.
    static std::map<std::string, std::optional<std::string>> as_optional(const std::map<std::string, std::string>& in) {
        return {in.begin(), in.end()};
    }
    // Reads the task back through the platform layer, from the scheduler's root folder. The result
    // is empty when no such task exists.
    std::optional<platform::TaskDefinition> task() const {
        return platform::read_scheduled_task("\\", AppConstants::TASK_SCH_NAME);
    }
    // Changes just the mode inside the scheduler's state file. An existing file is parsed first
    // and written back, so registered tasks survive the change. If there is no file yet, it starts
    // from an empty object. An empty mode returns the service to normal.
    void set_scheduler_mode(const std::string& mode) {
        json state = json::object();
        const auto file = sim.root() / "task_scheduler.json";
        if (fs::exists(file)) state = json::parse(test::read_file(file));
        state["knobs"]["mode"] = mode;
        test::write_file(file, state.dump());
    }
    std::vector<test::SystemEvent> events() { return test::system_events(store); }

    // WEEKLY and DAILY give different trigger types, so the stored type tells which of the two
    // updates took effect.
    static inline const json WEEKLY{{"enabled", true}, {"type", "weekly"}, {"time", "21:05:00"}, {"days", {2, 6}}};
    static inline const json DAILY{{"enabled", true}, {"type", "daily"}, {"time", "06:00:00"}};
    static inline const json NEVER{{"enabled", false}, {"type", "never"}};

    test::SimRoot sim;
    test::ScopedEnv env_;
    test::TempDir home;
    Database store{[this] {
        StoreSettings settings;
        settings.db_path = home / "system.bin";
        return settings;
    }()};
    // Holds a pointer to the store, so it is declared after it and destroyed before it.
    ScheduledScanTask scheduler{&store};
};

TEST_F(ScheduledTask, RegistersTheRunningProgramAndReplacesTheTaskInOneStep) {
    test::install_running_program(sim.root());
    ASSERT_TRUE(scheduler.update_windows_scheduler(WEEKLY));
    auto stored = json::parse(test::read_file(sim.root() / "task_scheduler.json"));
    const json& saved = stored["tasks"]["\\Quorvane_AutoScan"];
    EXPECT_EQ(saved["Triggers"][0]["Type"], 3);
    // Days 2 and 6 of the record, as the same mask that the planning test works out.
    EXPECT_EQ(saved["Triggers"][0]["DaysOfWeek"], 0x22);
    EXPECT_EQ(saved["Triggers"][0]["StartBoundary"], get_currrent_date("%Y-%m-%d") + "T21:05:00");
    const fs::path program = *platform::running_program_file();
    EXPECT_EQ(saved["Actions"][0]["Path"], program.string());
    EXPECT_EQ(saved["Actions"][0]["WorkingDirectory"], program.parent_path().string());
    EXPECT_EQ(saved["Actions"][0]["Arguments"], "--auto-scan");
    EXPECT_EQ(saved["Principal"], (json{{"LogonType", 3}, {"RunLevel", 1}}));
    EXPECT_EQ(saved["RegistrationLogonType"], 3);

    ASSERT_TRUE(scheduler.update_windows_scheduler(DAILY));
    stored = json::parse(test::read_file(sim.root() / "task_scheduler.json"));
    // Still one entry after the second update: the daily task took the weekly one's name and
    // place.
    EXPECT_EQ(stored["tasks"].size(), 1u);
    EXPECT_EQ(stored["tasks"]["\\Quorvane_AutoScan"]["Triggers"][0]["Type"], 2);
    // The old definition is replaced as a whole and not merged, so the weekly mask must not linger
    // in the daily trigger.
    EXPECT_FALSE(stored["tasks"]["\\Quorvane_AutoScan"]["Triggers"][0].contains("DaysOfWeek"));
    const test::SystemEvent created{"INFO", "Task 'Quorvane_AutoScan' successfully created via COM DLL.",
                                    "Scheduler Updater"};
    // One event for each registration and nothing for the task that was replaced.
    EXPECT_EQ(events(), (std::vector<test::SystemEvent>{created, created}));
}

// Removal needs the task's name but not the program's path, so it works after the install entry is
// gone.
TEST_F(ScheduledTask, NeverRemovesTheTaskAlsoWithoutAnInstalledProgram) {
    test::install_running_program(sim.root());
    ASSERT_TRUE(scheduler.update_windows_scheduler(WEEKLY));
    platform::registry_delete_value(platform::RegistryHive::LocalMachine, test::uninstall_key(), "InstallLocation");
    EXPECT_TRUE(scheduler.update_windows_scheduler(NEVER));
    EXPECT_FALSE(task());
    EXPECT_TRUE(scheduler.update_windows_scheduler(NEVER)) << "no task to remove is no failure";
    // The one event comes from the weekly registration at the start. Neither of the two removals
    // added another.
    EXPECT_EQ(events().size(), 1u) << "removing logs nothing";
}

TEST_F(ScheduledTask, FindsTheInstalledProgramOnlyWhereItIsAndOnlyWhenItRunsItself) {
    // No entry: nothing is registered and the old task stays.
    test::install_running_program(sim.root());
    ASSERT_TRUE(scheduler.update_windows_scheduler(WEEKLY));
    platform::registry_delete_value(platform::RegistryHive::LocalMachine, test::uninstall_key(), "InstallLocation");
    EXPECT_FALSE(ScheduledScanTask::get_install_path_from_registry());
    EXPECT_FALSE(scheduler.update_windows_scheduler(DAILY));
    // The daily update was refused before it touched the scheduler, so the weekly trigger is still
    // there.
    EXPECT_EQ(task()->triggers[0].type, TaskTrigger::WEEKLY);
    EXPECT_EQ(std::get<1>(events().back()), "Scheduler Aborted: Application EXE path not found in Registry.");

    // A machine entry whose folder lacks the program does not end the search.
    fs::create_directories(sim.root() / "Old");
    // This second machine entry points to a folder that exists but does not hold the program yet.
    // The search therefore goes on to the current user's entry, installed next.
    platform::registry_set_value(platform::RegistryHive::LocalMachine, test::uninstall_key(true), "InstallLocation",
                                 "C:\\Old");
    const auto link = test::install_running_program(sim.root(), platform::RegistryHive::CurrentUser);
    EXPECT_EQ(ScheduledScanTask::get_install_path_from_registry(), link);
    EXPECT_TRUE(scheduler.update_windows_scheduler(DAILY));

    // An entry that names another program is never what the task starts.
    test::write_file(sim.root() / "Old" / "Quorvane", "#!/bin/sh\n");
    // With a file of the right name in place, the machine entry is found ahead of the user's. It
    // is not the running program, so the update below is refused and the daily task stays.
    EXPECT_EQ(ScheduledScanTask::get_install_path_from_registry(), sim.root() / "Old" / "Quorvane");
    EXPECT_FALSE(scheduler.update_windows_scheduler(WEEKLY));
    EXPECT_EQ(task()->triggers[0].type, TaskTrigger::DAILY);
    EXPECT_EQ(task()->actions[0].path, platform::running_program_file()->string());
    EXPECT_EQ(std::get<0>(events().back()), "WARNING");
}

TEST_F(ScheduledTask, FailuresOfTheServiceAreReportedAndKeepTheOldTask) {
    test::install_running_program(sim.root());
    ASSERT_TRUE(scheduler.update_windows_scheduler(WEEKLY));
    // The expected texts are prefixes. Where one ends right after the error code and a space, the
    // wording that follows is not checked.
    const std::vector<std::pair<std::string, std::string>> modes{{"unavailable", "COM Error: 0x80070422 "},
                                                                 {"denied", "COM Error: 0x80070005 Access is denied."},
                                                                 {"rejected", "COM Error: 0x80041318 "}};
    for (const auto& [mode, text] : modes) {
        SCOPED_TRACE(mode);
        set_scheduler_mode(mode);
        EXPECT_FALSE(scheduler.update_windows_scheduler(DAILY));
        const auto [level, message, context] = events().back();
        EXPECT_EQ(level, "WARNING");
        EXPECT_EQ(message.rfind(text, 0), 0u) << message;
        EXPECT_EQ(context, "Scheduler Updater");
        // Removal is tried under this one mode. It too must return false, and the check further
        // down shows that the task is still there.
        if (mode == "denied") {
            EXPECT_FALSE(scheduler.update_windows_scheduler(NEVER)) << "a refused removal";
        }
        // Back to a working service before the task is read, and before the next round sets its
        // own mode.
        set_scheduler_mode("");
        ASSERT_TRUE(task());
        EXPECT_EQ(task()->triggers[0].type, TaskTrigger::WEEKLY);
    }
    // A record that names no time is caught the same way.
    EXPECT_FALSE(scheduler.update_windows_scheduler(json{{"enabled", true}, {"type", "daily"}}));
    // The planning function throws for such a record. The updater catches that, returns false and
    // logs it under the same prefix as a service failure.
    EXPECT_EQ(std::get<1>(events().back()).rfind("COM Error: ", 0), 0u);
    EXPECT_EQ(task()->triggers[0].type, TaskTrigger::WEEKLY);
}

}  // namespace
}  // namespace quorvane
