// Back up drivers of the simulated machine, change the machine, restore from the
// archive and see the versions back: real winsim processes, a real store file.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdlib>

#include "base/app_state.h"
#include "core/database/database.h"
#include "engine/backup_worker.h"
#include "engine/driver_filter.h"
#include "engine/driver_scanner.h"
#include "engine/restore_archive.h"
#include "engine/restore_worker.h"
#include "support/core_app.h"
#include "support/fixed_store.h"
#include "support/sim_root.h"
#include "support/worker_run.h"
#include "support/scoped_env.h"

namespace quorvane {
namespace {
namespace fs = std::filesystem;

// The worker's error text; empty when it ended without one.
template <typename AnyWorker>
std::string run_to_end(AnyWorker& worker) {
    std::string error;
    // Serves as the context object of the connection. It is destroyed on return, which disconnects
    // the lambda before it could write to a dead `error`.
    QObject receiver;
    QObject::connect(&worker, &AnyWorker::error, &receiver, [&](const QString& e) { error = e.toStdString(); });
    // A run that does not finish in time replaces whatever error was caught before.
    if (!test::run_worker(worker)) error = "time-out";
    return error;
}

// Version and date by device name. A missing value becomes an empty string, and of several drivers
// with one name the last is kept.
std::map<std::string, std::pair<std::string, std::string>> versions_by_name(const std::vector<Driver>& drivers) {
    std::map<std::string, std::pair<std::string, std::string>> out;
    for (const auto& d : drivers) out[d.name] = {d.driver_version.value_or(""), d.driver_date.value_or("")};
    return out;
}

// Fixture for whole backup and restore runs: `ticked` picks drivers from a scan, `backup` writes
// them to an archive, and `update_machine` changes the simulated machine so that a restore has
// something to bring back.
struct RoundTrip : ::testing::Test {
    // Workers deliver their results as Qt signals, so the application object must exist before one
    // is run.
    QCoreApplication& app = test::core_app();
    test::SimRoot sim;
    test::ScopedEnv env;
    // Built from the root of `sim`, so it must stay declared after it.
    fs::path backups = sim.root() / "Backups";
    std::unique_ptr<Database> store;

    void SetUp() override {
        sim.activate();
        // Puts temporary files below the simulated root, where the tests can check that nothing is
        // left over.
        env.set("TEMP", (sim.root() / "Temp").string());
        env.set("QRVN_SIM_ADMIN", "1");
        fs::create_directories(sim.root() / "Temp");
        store = std::make_unique<Database>(test::fixed_store(sim.root() / "system.bin"));
    }

    // The drivers the Backup page would list and tick: published packages only.
    std::vector<Driver> ticked(const std::vector<Driver>& scanned, std::size_t count) {
        std::vector<Driver> out;
        // Taken by value, so setting the category does not touch the scanned list.
        for (auto d : scanned) {
            // The presence of the INF name is tested before it is read. The result may hold fewer
            // drivers than asked for, which is why the tests assert its size first.
            if (!DriverFilter::should_include(d) || !d.inf_name || d.inf_name->rfind("oem", 0) != 0) continue;
            d.category = "Listed";
            out.push_back(d);
            if (out.size() == count) break;
        }
        return out;
    }

    fs::path backup(const std::vector<Driver>& drivers) {
        DriverBackupWorker worker(drivers, backups, store.get());
        std::string archive;
        QObject receiver;
        QObject::connect(&worker, &DriverBackupWorker::finished, &receiver,
                         [&](const QString& path) { archive = path.toStdString(); });
        // An EXPECT because ASSERT cannot be used in a function that returns a value. After a
        // failure the archive path stays empty, and callers check that the file exists.
        EXPECT_EQ(run_to_end(worker), "");
        return archive;
    }

    // What an update would do: newer versions under new published names.
    void update_machine(const std::set<std::string>& names) {
        auto machine = sim.machine();
        int n = 90;
        for (auto& device : machine["devices"]) {
            const auto& name = device["device_name"];
            // A device may have a name that is not text; such a device is skipped before the
            // conversion, which would throw.
            if (!name.is_string() || !names.count(name.get<std::string>())) continue;
            const std::string version = "99.0.0." + std::to_string(n);
            const std::string inf = "oem" + std::to_string(n++) + ".inf";
            device["driver_version"] = version;
            device["driver_date"] = 1735689600000LL;
            device["inf_name"] = inf;
            // The registry part repeats the version and INF name, and both places must agree. It
            // is absent for some devices, hence the check.
            if (device.contains("registry") && device["registry"].is_object())
                device["registry"].update({{"driver_version", version}, {"inf_path", inf}});
        }
        sim.set_machine(machine);
    }
};

TEST_F(RoundTrip, BackupThenRestoreBringsTheVersionsBack) {
    const auto before = DriverScanner().scan();
    const auto chosen = ticked(before, 4);
    ASSERT_EQ(chosen.size(), 4u);
    const fs::path archive = backup(chosen);
    ASSERT_TRUE(fs::exists(archive));
    // The exported files were staged under Temp, and the worker must have removed them by now.
    EXPECT_TRUE(fs::is_empty(sim.root() / "Temp"));

    std::set<std::string> names;
    for (const auto& d : chosen) names.insert(d.name);
    update_machine(names);
    auto changed = versions_by_name(DriverScanner().scan());
    // Makes sure the update really took effect; otherwise the comparison after the restore would
    // pass without proving anything.
    for (const auto& name : names) EXPECT_THAT(changed[name].first, ::testing::StartsWith("99.0.0.")) << name;

    std::string error;
    auto metadata = read_backup_metadata(archive, &error);
    ASSERT_TRUE(metadata) << error;
    EXPECT_EQ((*metadata)["number_of_drivers"], 4);
    // The restore selects drivers by device name, the same key the version maps use.
    std::vector<std::string> selected(names.begin(), names.end());
    DriverRestoreWorker restore(store.get(), selected, archive, *metadata);
    ASSERT_EQ(run_to_end(restore), "");
    EXPECT_FALSE(restore.reboot_required());
    EXPECT_TRUE(fs::is_empty(sim.root() / "Temp"));

    auto after = versions_by_name(DriverScanner().scan());
    auto original = versions_by_name(before);
    // Compares the version and the date together with what the first scan found.
    for (const auto& name : names) EXPECT_EQ(after[name], original[name]) << name;
    // Drivers that were not chosen keep what they had.
    for (const auto& [name, version] : original) {
        // The machine has more drivers than the four chosen, and the restore must not alter those.
        if (!names.count(name)) {
            EXPECT_EQ(after[name], version) << name;
        }
    }
}

TEST_F(RoundTrip, RestorePointComesFirstWhenTheSettingAsksAndNeverStopsTheRestore) {
    const auto chosen = ticked(DriverScanner().scan(), 1);
    ASSERT_EQ(chosen.size(), 1u);
    const fs::path archive = backup(chosen);
    store->set_bool(AppDbSettings::RESTORE_POINT_CREATION, true);

    std::string error;
    auto metadata = read_backup_metadata(archive, &error);
    ASSERT_TRUE(metadata) << error;
    // The scan and the backup have already called tools, so counting starts from here.
    const std::size_t seen_before = sim.invocations().size();
    DriverRestoreWorker restore(store.get(), {chosen[0].name}, archive, *metadata);
    ASSERT_EQ(run_to_end(restore), "");

    // Made or not, the point is asked for before the package goes in.
    std::vector<std::string> tools;
    const auto calls = sim.invocations();
    for (std::size_t i = seen_before; i < calls.size(); ++i) tools.push_back(calls[i]["tool"].get<std::string>());
    // The exact list is required: one PowerShell call for the restore point, then one pnputil call
    // for the single driver. A changed order or an extra call fails the test.
    EXPECT_THAT(tools, ::testing::ElementsAre("powershell", "pnputil"));
}

TEST_F(RoundTrip, RefusedInstallsAndExportsAreReportedAsFailures) {
    const auto chosen = ticked(DriverScanner().scan(), 2);
    ASSERT_EQ(chosen.size(), 2u);

    sim.set_knob("export_driver", {{"mode", "fail"}, {"exit_code", 5}, {"message", "Access is denied."}});
    {
        DriverBackupWorker worker(chosen, backups, store.get());
        // When no driver at all can be exported, the whole backup ends with an error instead of an
        // empty archive.
        EXPECT_THAT(run_to_end(worker), ::testing::StartsWith("No driver could be exported: "));
        // The folder may be missing or empty, but it must not hold an unfinished archive.
        EXPECT_FALSE(fs::exists(backups) && !fs::is_empty(backups));
    }
    // Exports work again from here, because the second half needs a real archive to restore from.
    sim.set_knob("export_driver", {{"mode", "normal"}});
    const fs::path archive = backup(chosen);
    ASSERT_TRUE(fs::exists(archive));

    sim.set_knob("add_driver",
                 {{"mode", "fail"}, {"exit_code", 1}, {"message", "Driver package failed on signature."}});
    std::string error;
    auto metadata = read_backup_metadata(archive, &error);
    ASSERT_TRUE(metadata) << error;
    DriverRestoreWorker restore(store.get(), {chosen[0].name, chosen[1].name}, archive, *metadata);
    const std::string failure = run_to_end(restore);
    // Both drivers are counted, so the first refusal did not keep the second from being tried.
    EXPECT_THAT(failure, ::testing::StartsWith("2 of 2 driver(s) could not be restored: "));
    EXPECT_THAT(failure, ::testing::HasSubstr("Driver package failed on signature."));

    // The store holds events of both the failed backup and the failed restore, so the list is
    // searched and not compared as a whole.
    const auto rows = store->fetch_pending_logs({"id", "log_level", "error_message"}, TABLE_SYSTEM_LOGS);
    std::vector<std::string> texts;
    for (const auto& row : rows)
        texts.push_back(sql_text(row["log_level"]).value_or("") + " " + sql_text(row["error_message"]).value_or(""));
    EXPECT_THAT(texts, ::testing::Contains(::testing::StartsWith("ERROR No driver could be exported: ")));
    // A driver that cannot be restored is logged as a warning under its own name, while the backup
    // that produced nothing was logged as an error.
    EXPECT_THAT(texts, ::testing::Contains(::testing::StartsWith("WARNING Error installing " + chosen[0].name)));
}

}  // namespace
}  // namespace quorvane
