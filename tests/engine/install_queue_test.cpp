// The install queue on the simulated tools and a real store.
#include <gtest/gtest.h>

#include "core/database/database.h"
#include "engine/install_queue_manager.h"
#include "engine/restart_manager.h"
#include "engine/rollback_service.h"
#include "support/driver_packages.h"
#include "support/sim_root.h"
#include "update_fixture.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Fixture with a real store, the queue and its three helper services, all reporting through one
// log callback. A test builds packages with `inf_package`, passes them to `run`, and then compares
// four things: the returned result, the recorded callbacks, the store's rows and the captured log
// lines.
class InstallQueue : public ::testing::Test {
protected:
    void SetUp() override {
        sim.activate();
        installer.temp_parent = temp.path();
        queue.pause_seconds = 0;
        std::vector<json> rows;
        for (const auto* device : {&test::WIFI, &test::GRAPHICS}) {
            rows.push_back({{"driver_id", device->device_id},
                            {"hardware_id", device->hardware_id},
                            {"device_id", device->device_id},
                            {"device_name", device->name},
                            {"installed_version", "1.0.0.0"},
                            {"latest_version", "99.1.0.0"},
                            {"driver_date", "01-01-2020"},
                            {"publisher", "Maker"},
                            {"update_date", "01-06-2024"},
                            {"update_status", "outdated"}});
        }
        store.bulk_upsert_drivers(rows, 1);
    }

    // An INF package for a device, with its record.
    std::pair<json, fs::path> inf_package(const test::SampleDevice& device, const std::string& version,
                                          const std::string& record_version = "") {
        // The counter goes up before use, giving 1.inf, 2.inf and so on, so two packages in one
        // test never share a file.
        const fs::path file = work / (std::to_string(++count) + ".inf");
        test::write_file(file, test::driver_inf_text(device.hardware_id, version));
        // Without `record_version` the record claims the version the INF really has. Passing
        // another one sets up a mismatch between what is promised and what gets installed.
        json record = test::package_record(file, device.device_id, device.name,
                                           record_version.empty() ? version : record_version);
        return {record, file};
    }

    // A missing driver gives a null json. Indexing that yields null too, so the comparison in the
    // test fails instead of throwing.
    json row_of(const std::string& id) { return store.get_driver(id).value_or(json()); }
    // Sorted by rowid so that tests can address rows by the order in which they were written.
    std::vector<Row> update_logs() {
        return store.connection().query(
            "SELECT driver_id, old_version, new_version, status, details FROM driver_update_logs ORDER BY rowid");
    }
    // The level must match exactly, the text may be any part of the message.
    bool logged(const std::string& level, const std::string& text) const {
        for (const auto& [l, m] : logs)
            if (l == level && m.find(text) != std::string::npos) return true;
        return false;
    }
    // Any value that is not text, a number as well as NULL, comes back as "<null>".
    static std::string text(const Row& row, const char* column) {
        const auto& v = row[std::string_view(column)];
        return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : std::string("<null>");
    }

    test::SimRoot sim;
    test::TempDir home, work, temp;
    // `home` has to stay declared above the store, because this initializer already reads its
    // path.
    Database store{[this] {
        StoreSettings settings;
        settings.db_path = home / "system.bin";
        return settings;
    }()};
    // Pairs hold the level first and the message second, the reverse of the callback's argument
    // order.
    std::vector<std::pair<std::string, std::string>> logs;
    UpdateLogFn log_cb = [this](const std::string& m, const std::string& l) { logs.emplace_back(l, m); };
    InstallerService installer{log_cb};
    RollbackService rollback{log_cb};
    RestartManager restart{log_cb};
    // Takes the addresses of members declared above it. Moving it up would hand the queue objects
    // that are not constructed yet.
    InstallQueueManager queue{&installer, &rollback, &restart, &store, log_cb};
    std::vector<std::string> current;
    std::vector<int> percent;
    std::vector<std::pair<int, int>> totals;
    int count = 0;

    // Keeps the order of the entries. The three recorders append to `current`, `percent` and
    // `totals` without clearing them, so a second run in one test would add to the first.
    InstallQueueResult run(const std::vector<std::pair<json, fs::path>>& entries) {
        PackageList packages;
        for (const auto& [entry, file] : entries) packages.emplace_back(test::as_record(entry), file);
        return queue.install_all(
            packages, [this](const std::string& t) { current.push_back(t); }, [this](int p) { percent.push_back(p); },
            [this](int d, int t) { totals.emplace_back(d, t); });
    }
};

TEST_F(InstallQueue, EmptyListTouchesNothing) {
    const auto result = run({});
    EXPECT_TRUE(result.installed.empty());
    EXPECT_TRUE(result.failed.empty());
    // The totals callback fires once at the start and once at the end even when there is nothing
    // to install.
    EXPECT_EQ(totals, (std::vector<std::pair<int, int>>{{0, 0}, {0, 0}}));
    EXPECT_TRUE(current.empty());
    EXPECT_TRUE(percent.empty());
    EXPECT_TRUE(update_logs().empty());
}

TEST_F(InstallQueue, AFailureIsRecordedAndTheNextPackageStillInstalls) {
    auto broken = inf_package(test::GRAPHICS, "99.1.0.0");
    // A record without a digest fails verification. It goes first, so the second package can only
    // install if the queue carries on after a failure.
    broken.first.erase("sha256");
    const auto good = inf_package(test::WIFI, "99.1.0.0");
    const auto result = run({broken, good});

    // One call at the start, one after each package whether it failed or not, and a closing one:
    // two packages give four calls.
    EXPECT_EQ(totals, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}, {2, 2}}));
    // The failed package stops after 10 and 30; 100 is reported for the one that installed.
    EXPECT_EQ(percent, (std::vector<int>{10, 30, 10, 30, 100}));
    EXPECT_EQ(current, (std::vector<std::string>{test::GRAPHICS.name, test::WIFI.name}));
    ASSERT_EQ(result.failed.size(), 1u);
    EXPECT_EQ(result.failed[0].to_json()["fail_reason"], "SHA256 verification failed for " + test::GRAPHICS.name);
    ASSERT_EQ(result.installed.size(), 1u);
    // The key is left out when no restart is needed, so its absence is checked, not a false value.
    EXPECT_FALSE(result.installed[0].to_json().contains("reboot_required"));

    EXPECT_EQ(row_of(test::WIFI.device_id)["update_status"], "upto_date");
    EXPECT_EQ(row_of(test::WIFI.device_id)["installed_version"], "99.1.0.0");
    EXPECT_EQ(row_of(test::GRAPHICS.device_id)["update_status"], "outdated");

    const auto rows = update_logs();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(text(rows[0], "status"), "failed");
    // Compared as raw text, which also pins the key order and the spaces after colons and commas.
    // Parsing the JSON first would hide a change in either.
    EXPECT_EQ(text(rows[0], "details"),
              "{\"device_name\": \"" + test::GRAPHICS.name + "\", \"package_path\": \"" + broken.second.string() +
                  "\", \"error\": \"SHA256 verification failed for " + test::GRAPHICS.name + "\"}");
    EXPECT_EQ(text(rows[1], "status"), "success");
    EXPECT_EQ(text(rows[1], "old_version"), "1.0.0.0");
    EXPECT_EQ(text(rows[1], "new_version"), "99.1.0.0");
    const json details = json::parse(text(rows[1], "details"));
    EXPECT_TRUE(details["published_inf"].get<std::string>().starts_with("oem"));
    EXPECT_EQ(details["reboot_required"], false);

    // Just the failure reaches the system log; the successful package adds no event there.
    const auto events = store.fetch_pending_logs({"error_message", "log_level", "context"}, TABLE_SYSTEM_LOGS);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(text(events[0], "log_level"), "ERROR");
    EXPECT_EQ(text(events[0], "context"),
              "InstallQueueManager.install_all -> device=" + test::GRAPHICS.name + ", error_type=InstallError");
}

TEST_F(InstallQueue, LiveNameAndVersionAreCheckedAfterTheInstall) {
    auto package = inf_package(test::WIFI, "99.1.0.0", "99.1.0.7");
    package.first["device_name"] = "Old Wi-Fi Name";
    const auto result = run({package});
    ASSERT_EQ(result.installed.size(), 1u);
    EXPECT_EQ(result.installed[0].to_json()["device_name"], test::WIFI.name);
    EXPECT_EQ(row_of(test::WIFI.device_id)["device_name"], test::WIFI.name);
    EXPECT_TRUE(logged("info", "Name change detected for [" + test::WIFI.device_id + "]: 'Old Wi-Fi Name' -> '" +
                                   test::WIFI.name + "'"));
    EXPECT_TRUE(logged("warning", "[" + test::WIFI.name +
                                      "] reports driver version 99.1.0.0 after install (expected 99.1.0.7). A restart "
                                      "may be needed."));
    // The update log keeps the name from the record, although the result and the driver row have
    // taken the live one.
    const json details = json::parse(text(update_logs().at(0), "details"));
    EXPECT_EQ(details["device_name"], "Old Wi-Fi Name");
}

TEST_F(InstallQueue, SetupProgramsAndRestartsAreRecorded) {
    const fs::path exe = work / "setup.exe";
    // Exit code 3010 is the Windows code for success with a restart required.
    test::write_setup_program(exe, work / "runs.txt", "", 3010);
    const json record = test::package_record(exe, test::WIFI.device_id, test::WIFI.name, "99.1.0.0");
    const auto result = run({{record, exe}});
    ASSERT_EQ(result.installed.size(), 1u);
    EXPECT_EQ(result.installed[0].to_json()["reboot_required"], true);
    EXPECT_TRUE(restart.reboot_required);
    EXPECT_EQ(restart.trigger_drivers, std::vector<std::string>{test::WIFI.name});
    const json details = json::parse(text(update_logs().at(0), "details"));
    // A setup program reports no published INF name, so the log holds this fixed text in its
    // place.
    EXPECT_EQ(details["published_inf"], "N/A (EXE installation)");
    EXPECT_EQ(details["reboot_required"], true);
}

TEST_F(InstallQueue, BookkeepingFailuresNeverUndoAnInstall) {
    // With both ids gone the package can still be installed, but its result cannot be tied to a
    // row in the store.
    auto package = inf_package(test::WIFI, "99.1.0.0");
    package.first.erase("device_id");
    package.first.erase("driver_id");
    const auto result = run({package});
    EXPECT_EQ(result.installed.size(), 1u);
    EXPECT_TRUE(logged("warning", "Installed [" + test::WIFI.name + "], but recording the result locally failed: "));
    // The install stays in the result, while neither the update log nor the driver row changes.
    EXPECT_TRUE(update_logs().empty());
    EXPECT_EQ(row_of(test::WIFI.device_id)["update_status"], "outdated");
}

TEST_F(InstallQueue, LiveLookupQuotesTheIdAndSurvivesAFailingTool) {
    // PowerShell also accepts the typographic quote U+2019 as a string delimiter, so both kinds
    // must be doubled to keep the id inside its literal.
    const std::string script = InstallQueueManager::live_device_script("USB\\O'NEIL\u2019S");
    EXPECT_NE(script.find("-InstanceId 'USB\\O''NEIL\u2019\u2019S'"), std::string::npos);
    // An unknown device still gives an info object, but with a null name, which `get_device_name`
    // turns into no value. An empty id gives no info at all.
    const auto info = queue.get_live_device_info("USB\\O'NEIL");
    ASSERT_TRUE(info);
    EXPECT_TRUE((*info)["Name"].is_null());
    EXPECT_EQ(queue.get_device_name("USB\\O'NEIL"), std::nullopt);
    EXPECT_EQ(queue.get_device_name(test::WIFI.device_id), test::WIFI.name);
    EXPECT_EQ(queue.get_live_device_info(""), std::nullopt);

    // Unusable tool output ends in an empty result and a debug line, not in an exception.
    sim.set_knob("live_device", {{"mode", "garbage"}});
    EXPECT_EQ(queue.get_live_device_info(test::WIFI.device_id), std::nullopt);
    EXPECT_TRUE(logged("debug", "Failed to resolve live device info: "));
}

}  // namespace
}  // namespace quorvane
