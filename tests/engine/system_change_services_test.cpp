// Restore points, the restart and rollbacks against the simulated tools.
#include <gtest/gtest.h>

#include <ctime>

#include "engine/restart_manager.h"
#include "engine/restore_point_service.h"
#include "engine/rollback_service.h"
#include "platform/command_runner.h"
#include "support/driver_packages.h"
#include "support/sim_root.h"
#include "update_fixture.h"
#include "support/scoped_env.h"

namespace quorvane {
namespace {

using nlohmann::json;

// Collects what a service reports. The callback receives the message first and the level second,
// but they are stored as level, then message. It captures this, so the object must stay in place
// for as long as a service may call it.
struct LogLines {
    std::vector<std::pair<std::string, std::string>> lines;
    UpdateLogFn cb() {
        return [this](const std::string& m, const std::string& l) { lines.emplace_back(l, m); };
    }
    // Level and text must both match exactly. For messages with a variable ending, the tests look
    // at the last line and compare its start.
    bool has(const std::string& level, const std::string& text) const {
        for (const auto& [l, m] : lines)
            if (l == level && m == text) return true;
        return false;
    }
};

class SystemChanges : public ::testing::Test {
protected:
    void SetUp() override { sim.activate(); }

    // Reads the machine's state anew on each call. Before a first restore point the section may
    // not exist, and that counts as an empty list.
    json points() const {
        const json m = sim.machine();
        return m.contains("system_restore") ? m["system_restore"]["points"] : json::array();
    }
    std::vector<Row> system_logs() {
        return store.fetch_pending_logs({"error_message", "log_level", "context"}, TABLE_SYSTEM_LOGS);
    }

    test::SimRoot sim;
    test::TempDir home;
    Database store{[this] {
        StoreSettings settings;
        settings.db_path = home / "system.bin";
        return settings;
    }()};
    LogLines log;
};

// Follows one restore point through three calls: made, reused within the day, and made again once
// the first is old enough.
TEST_F(SystemChanges, RestorePointIsMadeThenThrottledForADay) {
    RestorePointService service(log.cb(), &store);
    EXPECT_TRUE(service.create_restore_point("Quorvane"));
    EXPECT_TRUE(log.has("success", "System Restore Point configured cleanly."));
    ASSERT_EQ(points().size(), 1u);
    EXPECT_EQ(points()[0]["description"], "Quorvane");
    // The name travels in the environment, not in the script.
    const auto call = sim.invocations().back();
    // The script handed to the tool equals the constant one, so the description was not pasted
    // into it.
    EXPECT_EQ(call["args"][4], RestorePointService::script());

    // Reusing the recent point still returns true, since the machine is covered. The warning and
    // the unchanged count show that nothing new was made.
    EXPECT_TRUE(service.create_restore_point("Quorvane"));
    EXPECT_EQ(points().size(), 1u);
    EXPECT_TRUE(
        log.has("warning",
                "Windows reused an existing recent restore point instead of creating a new one (System Restore "
                "only allows one checkpoint per 24 hours by default). Your existing point still covers this update."));
    EXPECT_TRUE(system_logs().empty());

    // A day later a new one is made.
    json m = sim.machine();
    // Moves the existing point 90000 seconds into the past instead of waiting. That is 25 hours,
    // just beyond the 24-hour limit of 86400 seconds.
    m["system_restore"]["points"][0]["creation_time"] = static_cast<long long>(std::time(nullptr)) - 90000;
    sim.set_machine(m);
    EXPECT_TRUE(service.create_restore_point("Quorvane"));
    EXPECT_EQ(points().size(), 2u);
}

TEST_F(SystemChanges, RestorePointFailuresAreExplainedAndRecorded) {
    // The text is compared as a prefix, because some messages end in details from the tool. The
    // context must match in full, as it names the stage that failed.
    struct Case {
        json knob;
        std::string text;
        std::string context;
    };
    const std::vector<Case> cases{
        {{{"mode", "vss_disabled"}},
         "A required Windows service (Volume Shadow Copy) was disabled and could not be re-enabled. Details: VSS - ",
         "RestorePointService.create_restore_point -> stage=vss_service"},
        {{{"mode", "no_protection"}},
         "System Protection could not be enabled on the system drive. Details: ",
         "RestorePointService.create_restore_point -> stage=enable_protection"},
        {{{"mode", "fail"}, {"message", "Access denied"}},
         "Windows rejected the restore point creation request. Details: Access denied",
         "RestorePointService.create_restore_point -> stage=checkpoint"},
        {{{"mode", "garbage"}},
         "Restore point failed with unreadable response: Checkpoint-Computer : This command is not supported",
         "RestorePointService.create_restore_point"},
        {{{"delay_ms", 3000}},
         "Windows System Restore Service did not reply before timeout limit.",
         "RestorePointService.create_restore_point -> TimeoutExpired"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.knob.dump());
        sim.set_knob("restore_point", c.knob);
        RestorePointService service(log.cb(), &store);
        // One second is enough for the cases that answer at once, while the tool delayed by 3000
        // ms overruns it and takes the timeout path.
        service.timeout_seconds = 1;
        EXPECT_FALSE(service.create_restore_point("Quorvane"));
        // The store is shared by the rounds and the rows add up, so the newest one belongs to the
        // current case.
        const auto rows = system_logs();
        ASSERT_FALSE(rows.empty());
        // std::get throws if the column holds something other than text, so a null message would
        // fail the test too.
        EXPECT_TRUE(std::get<std::string>(rows.back()[std::string_view("error_message")]).starts_with(c.text));
        EXPECT_EQ(std::get<std::string>(rows.back()[std::string_view("context")]), c.context);
        EXPECT_EQ(std::get<std::string>(rows.back()[std::string_view("log_level")]), "ERROR");
    }
    // None of the failures, the timeout included, may leave a restore point behind.
    EXPECT_TRUE(points().empty());
}

TEST_F(SystemChanges, RestorePointWithoutPowershellIsAnUnexpectedError) {
    // Set after SetUp has activated the simulated tools, so this path wins and PowerShell cannot
    // be found. The old value returns at the end of the test.
    const test::ScopedEnv env("PATH", "/nonexistent");
    // A null store is accepted: the failure is then reported through the callback alone.
    RestorePointService service(log.cb(), nullptr);
    EXPECT_FALSE(service.create_restore_point());
    ASSERT_FALSE(log.lines.empty());
    EXPECT_TRUE(log.lines.back().second.starts_with("Unexpected error creating restore point: "));
}

TEST(RestorePointLines, LastWellFormedObjectWins) {
    EXPECT_EQ(RestorePointService::_parse_json_line(""), std::nullopt);
    // Lines are judged one at a time. The warning before the object and the stray brace after it
    // are skipped, and the Windows line ending does not disturb the parsing.
    EXPECT_EQ(RestorePointService::_parse_json_line("WARNING: x\r\n{\"success\": true}\r\nstray {\r\n"),
              json({{"success", true}}));
    // The search passes over {broken} and settles on a = 2, the later of the two valid objects.
    EXPECT_EQ(RestorePointService::_parse_json_line("{\"a\": 1}\n{\"a\": 2}\n{broken}\n"), json({{"a", 2}}));
    EXPECT_EQ(RestorePointService::_parse_json_line("only errors\n"), std::nullopt);
}

// Follows the restart flag from no request to a scheduled restart and its cancellation, including
// a second call of each kind, which the tool refuses.
TEST_F(SystemChanges, RestartIsScheduledOnlyWhenADriverAskedAndCanBeCancelled) {
    RestartManager manager(log.cb());
    // Without a flagged driver the call does nothing: no tool is started and no line is logged.
    manager.reboot_if_needed();
    EXPECT_TRUE(sim.invocations().empty());
    EXPECT_TRUE(log.lines.empty());

    manager.check_driver(test::as_record({{"device_name", "Wi-Fi"}, {"reboot_required", false}}));
    // A record without the field counts as one that needs no restart.
    manager.check_driver(test::as_record({{"device_name", "Wi-Fi"}}));
    EXPECT_FALSE(manager.reboot_required);
    manager.check_driver(test::as_record({{"device_name", "Wi-Fi"}, {"reboot_required", true}}));
    manager.check_driver(test::as_record({{"device_name", "Wi-Fi"}, {"reboot_required", true}}));
    EXPECT_TRUE(manager.reboot_required);
    // The same device asked twice but is listed once.
    EXPECT_EQ(manager.trigger_drivers, std::vector<std::string>{"Wi-Fi"});
    EXPECT_TRUE(log.has("warning", "Hardware component [Wi-Fi] registered immediate machine reboot flag."));

    manager.reboot_if_needed();
    EXPECT_EQ(sim.machine()["pending_restart"],
              json({{"seconds", 60}, {"comment", "Quorvane needs to restart your computer to finish installation."}}));
    // Already scheduled: the tool's message follows the exit code.
    manager.reboot_if_needed();
    EXPECT_TRUE(log.has("error",
                        "Failed to schedule system restart (exit code 1190). A system shutdown has already "
                        "been scheduled.(1190)"));

    manager.cancel_reboot();
    EXPECT_FALSE(sim.machine().contains("pending_restart"));
    // Nothing is pending any more, so the tool's refusal is logged as a warning. The refused
    // second scheduling above was logged as an error.
    manager.cancel_reboot();
    EXPECT_TRUE(log.has("warning",
                        "Failed to cancel pending restart (exit code 1116). Unable to abort the system "
                        "shutdown because no shutdown was in progress.(1116)"));
    // Cancelling takes back the scheduled restart but not the need for one, so the flag stays set.
    EXPECT_TRUE(manager.reboot_required);
}

TEST_F(SystemChanges, RollbackReturnsTheDeviceToItsEarlierDriver) {
    test::TempDir work;
    const auto inf = work / "wifi.inf";
    test::write_file(inf, test::driver_inf_text(test::WIFI.hardware_id, "77.0.0.0"));
    ASSERT_EQ(run_subprocess_cmd({"pnputil", "/add-driver", inf.string(), "/install"}).returncode, 0);
    std::string published;
    {
        // Adding a package gives it a published name that differs from wifi.inf. The rollback
        // expects that name, so it is looked up on the device that now uses the driver.
        const json m = sim.machine();
        for (const auto& d : m["devices"])
            if (d.value("device_id", "") == test::WIFI.device_id) published = d.value("inf_name", "");
    }
    ASSERT_FALSE(published.empty());

    RollbackService rollback(log.cb());
    EXPECT_TRUE(rollback.rollback_driver(published));
    EXPECT_TRUE(log.has("success", "Rollback process completed for driver package: " + published));
    const json m = sim.machine();
    for (const auto& d : m["devices"])
        if (d.value("device_id", "") == test::WIFI.device_id) {
            // The check is that the marker version is gone. Which earlier version came back is
            // left open.
            EXPECT_NE(d.value("driver_version", ""), "77.0.0.0");
        }

    EXPECT_FALSE(rollback.rollback_driver(published));  // nothing earlier now
    EXPECT_TRUE(log.lines.back().second.starts_with("Windows Deployment Engine failed to roll back package: "));
    // The count is taken just before the next call. An argument that is not a package name must be
    // refused without starting a tool, so the count stays the same.
    const auto calls = sim.invocations().size();
    EXPECT_FALSE(rollback.rollback_driver("/delete-driver"));
    EXPECT_EQ(sim.invocations().size(), calls);
}

}  // namespace
}  // namespace quorvane
