// The automatic scan's scheduled task, over each body.

#include <fstream>

#include "contract.h"
#include "platform/task_scheduler.h"

using namespace quorvane::contract;
using namespace quorvane::platform;

namespace {

TaskDefinition weekly_scan() {
    TaskDefinition d;
    TaskTrigger trigger;
    trigger.type = TaskTrigger::WEEKLY;
    trigger.start_boundary = "2027-01-04T09:30:00";
    trigger.days_of_week = 0x02;  // Monday
    d.triggers.push_back(trigger);
    TaskAction action;
    action.path = "C:\\Program Files\\Quorvane\\Quorvane.exe";
    action.arguments = "--auto-scan";
    action.working_directory = "C:\\Program Files\\Quorvane";
    d.actions.push_back(action);
    d.start_when_available = true;
    d.stop_if_going_on_batteries = false;
    d.disallow_start_if_on_batteries = false;
    return d;
}

}  // namespace

CONTRACT_CASE(TaskScheduler, ATaskIsRegisteredReadBackReplacedAndDeleted) {
    ContractMachine machine;
    if (!task_scheduler_connect().ok() && under_wine())
        SKIP_CASE("wine's Task Scheduler service does not run in a fresh prefix");
    const std::string name = unique_name("Quorvane_AutoScan");
    const auto status = register_scheduled_task("\\", name, weekly_scan(), TASK_CREATE_OR_UPDATE,
                                                TaskDefinition::LOGON_INTERACTIVE_TOKEN);
    REQUIRE(status.ok());
    auto read = read_scheduled_task("\\", name);
    REQUIRE(read.has_value());
    REQUIRE(read->triggers.size() == 1 && read->actions.size() == 1);
    CHECK_EQ(read->triggers[0].type, TaskTrigger::WEEKLY);
    CHECK_EQ(read->triggers[0].start_boundary, std::string("2027-01-04T09:30:00"));
    CHECK_EQ(read->triggers[0].days_of_week, 0x02);
    CHECK_EQ(read->actions[0].path, std::string("C:\\Program Files\\Quorvane\\Quorvane.exe"));
    CHECK_EQ(read->actions[0].arguments, std::string("--auto-scan"));
    CHECK_EQ(read->actions[0].working_directory, std::string("C:\\Program Files\\Quorvane"));
    CHECK_EQ(read->logon_type, TaskDefinition::LOGON_INTERACTIVE_TOKEN);
    CHECK(read->enabled);
    CHECK(read->start_when_available);
    CHECK(!read->stop_if_going_on_batteries);
    CHECK(!read->disallow_start_if_on_batteries);

    TaskDefinition daily = weekly_scan();
    daily.triggers[0].type = TaskTrigger::DAILY;
    daily.triggers[0].days_of_week = 0;
    CHECK(register_scheduled_task("\\", name, daily, TASK_CREATE_OR_UPDATE, TaskDefinition::LOGON_INTERACTIVE_TOKEN)
              .ok());
    read = read_scheduled_task("\\", name);
    REQUIRE(read.has_value() && read->triggers.size() == 1);
    CHECK_EQ(read->triggers[0].type, TaskTrigger::DAILY);

    CHECK(delete_scheduled_task("\\", name).ok());
    CHECK(!read_scheduled_task("\\", name));
    const auto again = delete_scheduled_task("\\", name);
    CHECK_EQ(again.hresult, TASK_E_NOT_FOUND);
    CHECK(!again.message.empty());
}

CONTRACT_CASE(TaskScheduler, CreatingOnlyOrUpdatingOnlyKeepsToItsWord) {
    ContractMachine machine;
    const std::string name = unique_name("Quorvane_AutoScan");
    if (!task_scheduler_connect().ok() && under_wine())
        SKIP_CASE("wine's Task Scheduler service does not run in a fresh prefix");
    constexpr int kCreate = 2, kUpdate = 4;
    CHECK(!register_scheduled_task("\\", name, weekly_scan(), kUpdate, TaskDefinition::LOGON_INTERACTIVE_TOKEN).ok());
    CHECK(!read_scheduled_task("\\", name));
    CHECK(register_scheduled_task("\\", name, weekly_scan(), kCreate, TaskDefinition::LOGON_INTERACTIVE_TOKEN).ok());
    const auto twice =
        register_scheduled_task("\\", name, weekly_scan(), kCreate, TaskDefinition::LOGON_INTERACTIVE_TOKEN);
    CHECK(!twice.ok());
    CHECK(!twice.message.empty());
    CHECK(delete_scheduled_task("\\", name).ok());
}

// A service that cannot be reached: every call says so with its code and text.
CONTRACT_CASE(TaskScheduler, AnUnreachableServiceFailsEveryCall) {
    ContractMachine machine;
#ifndef _WIN32
    std::ofstream(machine.root() / "task_scheduler.json") << R"({"knobs": {"mode": "unavailable"}})";
#endif
    const auto connected = task_scheduler_connect();
    if (connected.ok()) SKIP_CASE("the Task Scheduler service runs here");
    CHECK(connected.hresult != 0);
    CHECK(!connected.message.empty());
    const std::string name = unique_name("Quorvane_AutoScan");
    const auto registered = register_scheduled_task("\\", name, weekly_scan(), TASK_CREATE_OR_UPDATE,
                                                    TaskDefinition::LOGON_INTERACTIVE_TOKEN);
    CHECK(!registered.ok());
    CHECK(!registered.message.empty());
    CHECK(!delete_scheduled_task("\\", name).ok());
    CHECK(!read_scheduled_task("\\", name));
}
