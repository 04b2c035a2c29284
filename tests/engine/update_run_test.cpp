// The whole update road on real parts: the simulated machine, the reference
// backend serving INF, ZIP, CAB and setup-program packages, and a real store.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <functional>

#include "engine/driver_scan_pipeline.h"
#include "engine/restore_archive.h"
#include "engine/restore_worker.h"
#include "engine/update_worker.h"
#include "support/core_app.h"
#include "support/scoped_env.h"
#include "support/signal_log.h"
#include "support/worker_run.h"
#include "update_fixture.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Target {
    std::string driver_id, device_id, name, category, version, kind;
};
const std::vector<Target> TARGETS{
    {"intel-uhd-630", "PCI\\VEN_8086&DEV_3E92&SUBSYS_86941043&REV_00\\3&11583659&0&10", "Intel(R) UHD Graphics 630",
     "Graphics", "31.0.101.2111", "inf"},
    {"intel-wifi-ax200", "PCI\\VEN_8086&DEV_2723&SUBSYS_00848086&REV_1A\\4&1D5B2C7E&0&00E4",
     "Intel(R) Wi-Fi 6 AX200 160MHz", "Network", "22.200.0.6", "zip"},
    {"intel-bluetooth", "USB\\VID_8087&PID_0029\\5&2F1B3A9&0&14", "Intel(R) Wireless Bluetooth(R)", "Bluetooth",
     "22.200.0.2", "cab"},
    {"intel-mei", "PCI\\VEN_8086&DEV_A360&SUBSYS_86941043&REV_10\\3&11583659&0&B0",
     "Intel(R) Management Engine Interface", "System Devices", "2306.4.3.0", "exe"},
};

json device_named(const json& machine, const std::string& name) {
    for (const auto& d : machine["devices"])
        if (d.value("device_name", json()) == name) return d;
    return {};
}

json sample_device(const std::string& device_id) {
    static const json machine = test::SimRoot::sample_machine();
    for (const auto& d : machine["devices"])
        if (d.value("device_id", "") == device_id) return d;
    return {};
}

// One package of each kind, for four devices of the sample machine.
test::CatalogueEntries packages(const fs::path& work, const fs::path& setup_runs) {
    fs::create_directories(work);
    test::CatalogueEntries entries;
    for (const auto& t : TARGETS) {
        const json device = sample_device(t.device_id);
        const std::string hwid = device["hardware_ids"][0];
        const auto files = test::driver_files(t.driver_id, hwid, t.version);
        fs::path file;
        if (t.kind == "inf") {
            file = work / (t.driver_id + ".inf");
            test::write_file(file, files[0].second);
        } else if (t.kind == "zip") {
            test::PackageFiles nested;
            for (const auto& [name, content] : files) nested.emplace_back("Drivers/x64/" + name, content);
            file = work / (t.driver_id + ".zip");
            test::write_zip(file, nested);
        } else if (t.kind == "cab") {
            file = work / (t.driver_id + ".cab");
            test::write_cab(file, files);
        } else {
            file = work / (t.driver_id + "_setup.exe");
            test::write_setup_program(file, setup_runs, files[0].second);
        }
        entries.emplace_back(json{{"driver_id", t.driver_id},
                                  {"device_ids", {t.device_id}},
                                  {"device_name", t.name},
                                  {"category", t.category},
                                  {"latest_version", t.version},
                                  {"release_date", "2024-06-01"},
                                  {"is_whql", true},
                                  {"silent_install_cmd", t.kind == "exe" ? "/S" : ""},
                                  {"inf_name", device.value("inf_name", "")}},
                             file);
    }
    return entries;
}

// The run's signals as the window receives them.
struct RunOutcome : test::SignalLog {
    UpdateSummary summary() const {
        const auto all = values<UpdateSummary>("finished");
        return all.empty() ? UpdateSummary() : all.back();
    }
};

class UpdateRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::core_app(); }
    void SetUp() override {
        env.set("TEMP", temp.path().string());
        parts.store.set_setting("download_path", (folders / "Download").string());
        parts.store.set_setting("backup_path", (folders / "Backup").string());
        parts.store.set_bool("restore_point_creation", true);
    }

    // The update check of a fresh scan, as the Scan page would ask it.
    json check_updates() {
        const DriverScanPipeline pipeline(DriverScanner{}, [] { return ScanFacts{}; });
        auto payload = pipeline.run();
        const auto answer = parts.client.post(ApiPaths::UPDATE_CHECK_ENDPOINT, payload, true);
        EXPECT_TRUE(answer.ok) << answer.body.dump();
        return answer.body.value("updates", json::array());
    }
    static std::set<std::string> ids(const json& updates) {
        std::set<std::string> out;
        for (const auto& u : updates) out.insert(u.value("driver_id", ""));
        return out;
    }

    // Runs the entries of an update answer, parsed as the Scan page parses them.
    std::unique_ptr<RunOutcome> run(const json& updates,
                                    const std::function<void(DriverUpdateWorker&)>& adjust = nullptr) {
        auto out = std::make_unique<RunOutcome>();
        DriverUpdateWorker worker(&parts.store, parse_update_records(updates), &parts.client, 7);
        if (adjust) adjust(worker);
        worker.pause_after_backup = worker.pause_before_download = worker.pause_before_install = 0;
        out->record(&worker, &DriverUpdateWorker::finished_signal, "finished");
        out->record(&worker, &DriverUpdateWorker::switch_to_download_signal, "to download");
        out->record(&worker, &DriverUpdateWorker::switch_to_install_signal, "to install");
        out->record(&worker, &DriverUpdateWorker::current_driver_signal, "current");
        EXPECT_TRUE(test::run_worker(worker));
        restart_flag = worker.controller->restart_manager->reboot_required;
        return out;
    }
    std::vector<Row> update_rows() {
        return parts.store.connection().query("SELECT scan_id, details, update_log FROM system_update_logs");
    }

    test::TempDir folders, temp;
    test::ScopedEnv env;
    fs::path setup_runs = folders / "setup_runs.txt";
    test::UpdateParts parts{[this](const fs::path& work) { return packages(work, setup_runs); }};
    bool restart_flag = false;
};

TEST_F(UpdateRun, OutdatedDriversAreUpToDateAfterTheRun) {
    const json before = check_updates();
    const std::set<std::string> wanted{"intel-uhd-630", "intel-wifi-ax200", "intel-bluetooth", "intel-mei"};
    ASSERT_EQ(ids(before), wanted);
    std::vector<json> drivers;
    for (const auto& u : before) {
        drivers.push_back({{"driver_id", u["device_id"]},
                           {"hardware_id", u["device_id"]},
                           {"device_id", u["device_id"]},
                           {"device_name", u["device_name"]},
                           {"installed_version", u["current_version"]},
                           {"latest_version", u["latest_version"]},
                           {"driver_date", "01-01-2020"},
                           {"publisher", "Intel"},
                           {"update_date", "01-06-2024"},
                           {"update_status", "outdated"}});
    }
    parts.store.bulk_upsert_drivers(drivers, 7);

    const auto out = run(before);
    ASSERT_EQ(out->count("finished"), 1);
    const UpdateSummary s = out->summary();
    EXPECT_EQ(s.total, 4);
    EXPECT_EQ(s.downloaded, 4);
    EXPECT_EQ(s.download_failed, 0);
    EXPECT_EQ(s.installed, 4) << s.to_json().dump();
    EXPECT_EQ(s.install_failed, 0);
    EXPECT_EQ(s.failed_details, std::vector<FailedUpdate>{});
    EXPECT_EQ(out->count("to download"), 1);
    EXPECT_EQ(out->count("to install"), 1);
    const auto current = out->values<QString>("current");
    EXPECT_NE(std::find(current.begin(), current.end(), QString("Creating System Restore Point...")), current.end());
    EXPECT_FALSE(restart_flag);

    // Nothing is offered any more for the four devices.
    EXPECT_TRUE(ids(check_updates()).empty());
    for (const auto& u : before) {
        const auto row = parts.store.get_driver(u["device_id"]);
        ASSERT_TRUE(row);
        EXPECT_EQ((*row)["update_status"], "upto_date");
        EXPECT_EQ((*row)["installed_version"], u["latest_version"]);
    }
    const auto logs = parts.store.connection().query("SELECT status FROM driver_update_logs");
    ASSERT_EQ(logs.size(), 4u);
    for (const auto& row : logs) EXPECT_EQ(std::get<std::string>(row[0]), "success");

    const auto rows = update_rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::get<std::int64_t>(rows[0][0]), 7);
    EXPECT_EQ(json::parse(std::get<std::string>(rows[0][1]))["installed"], 4);
    const std::string log = std::get<std::string>(rows[0][2]);
    EXPECT_TRUE(log.starts_with("["));
    EXPECT_TRUE(log.ends_with("[INFO] Driver Update process is complete. Installed: 4, Failed: 0")) << log;

    // The backup archive, the restore point, the packages kept, the setup switch.
    std::vector<fs::path> archives;
    for (const auto& e : fs::directory_iterator(folders / "Backup")) archives.push_back(e.path());
    ASSERT_EQ(archives.size(), 1u);
    EXPECT_EQ(archives[0].extension(), ".zip");
    EXPECT_EQ(parts.sim.machine()["system_restore"]["points"].size(), 1u);
    std::size_t kept = 0;
    for (const auto& e : fs::directory_iterator(folders / "Download")) kept += e.path().extension() != ".part";
    EXPECT_EQ(kept, 4u);
    EXPECT_EQ(test::read_file(setup_runs), "/S\n");
    EXPECT_TRUE(fs::is_empty(temp.path()));
}

TEST_F(UpdateRun, NoDownloadedPackageEndsTheRunBeforeAnyInstall) {
    json updates = check_updates();
    for (auto& u : updates) u["sha256"] = std::string(64, '0');
    const auto out = run(updates);
    ASSERT_EQ(out->count("finished"), 1);
    EXPECT_EQ(out->summary().download_failed, 4);
    EXPECT_EQ(out->summary().downloaded, 0);
    EXPECT_FALSE(out->summary().failed_details);
    EXPECT_EQ(out->count("to install"), 0);
    EXPECT_FALSE(parts.sim.machine().contains("system_restore"));
    const auto rows = update_rows();
    ASSERT_EQ(rows.size(), 1u);
    // Stored as before: no list of failed installs when nothing was installed.
    EXPECT_EQ(std::get<std::string>(rows[0][1]),
              R"({"total": 4, "downloaded": 0, "download_failed": 4, "installed": 0, "install_failed": 0})");
    EXPECT_TRUE(std::get<std::string>(rows[0][2])
                    .ends_with("[ERROR] Update aborted: No driver packages downloaded successfully."));
}

TEST_F(UpdateRun, AFailedInstallIsCountedAndNamedInTheSummary) {
    json updates = json::array();
    for (const auto& u : check_updates())
        if (u["driver_id"] == "intel-uhd-630" || u["driver_id"] == "intel-mei") updates.push_back(u);
    ASSERT_EQ(updates.size(), 2u);
    // The bare INF's pnputil outlives its time-out; the setup program waits for its own.
    parts.sim.set_knob("add_driver", {{"delay_ms", 1500}});
    const auto out =
        run(updates, [](DriverUpdateWorker& worker) { worker.controller->installer->pnputil_timeout = 0.3; });
    ASSERT_EQ(out->count("finished"), 1);
    const UpdateSummary s = out->summary();
    EXPECT_EQ(s.downloaded, 2);
    EXPECT_EQ(s.installed, 1);
    EXPECT_EQ(s.install_failed, 1);
    ASSERT_TRUE(s.failed_details);
    ASSERT_EQ(s.failed_details->size(), 1u);
    const FailedUpdate& failed = s.failed_details->front();
    EXPECT_EQ(failed.device_name, "Intel(R) UHD Graphics 630");
    EXPECT_TRUE(failed.reason.starts_with("Exception running pnputil: ")) << failed.reason;
    const auto rows = update_rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(json::parse(std::get<std::string>(rows[0][1])), json::parse(s.to_json().dump()));
    EXPECT_EQ(json::parse(std::get<std::string>(rows[0][1]))["failed_details"],
              json::array({{{"device_name", failed.device_name}, {"reason", failed.reason}}}));
    EXPECT_TRUE(std::get<std::string>(rows[0][2])
                    .ends_with("[INFO] Driver Update process is complete. Installed: 1, Failed: 1"));
}

// An error inside a phase ends the run on its crash path: one CRITICAL event,
// no summary row, and a summary naming the error as its one failure.
TEST_F(UpdateRun, AnErrorInsideAPhaseTakesTheCrashPath) {
    const json updates = check_updates();
    ASSERT_EQ(updates.size(), 4u);
    const auto out = run(updates, [](DriverUpdateWorker& worker) {
        // The controller's log sink fails as the download phase begins.
        worker.controller->log_cb = [&worker](const std::string& message, const std::string& level) {
            if (message.starts_with("Analyzing package")) throw std::runtime_error("the log sink is gone");
            worker.log_update(message, level);
        };
    });
    ASSERT_EQ(out->count("finished"), 1);
    EXPECT_EQ(out->count("to download"), 1);
    EXPECT_EQ(out->count("to install"), 0);
    const UpdateSummary s = out->summary();
    EXPECT_EQ(s.total, 4);
    EXPECT_EQ(s.downloaded + s.download_failed + s.installed + s.install_failed, 0);
    EXPECT_EQ(s.failed_details, (std::vector<FailedUpdate>{{"N/A", "the log sink is gone"}}));
    EXPECT_EQ(s.stop_reason(), "the log sink is gone");
    EXPECT_TRUE(update_rows().empty());
    EXPECT_TRUE(parts.store.connection().query("SELECT status FROM driver_update_logs").empty());
    std::vector<std::string> critical;
    for (const auto& event : parts.store.fetch_pending_logs({"log_level", "context"}, TABLE_SYSTEM_LOGS))
        if (std::get<std::string>(event[std::string_view("log_level")]) == "CRITICAL")
            critical.push_back(std::get<std::string>(event[std::string_view("context")]));
    EXPECT_EQ(critical, std::vector<std::string>{"DriverUpdateWorker.run -> error_type=RuntimeError"});
}

TEST_F(UpdateRun, AFailedSummaryWriteStillReportsWhatWasInstalled) {
    json updates = json::array();
    for (const auto& u : check_updates())
        if (u["driver_id"] == "intel-uhd-630") updates.push_back(u);
    ASSERT_EQ(updates.size(), 1u);
    parts.store.connection().exec(
        "CREATE TRIGGER refuse_summary BEFORE INSERT ON system_update_logs BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    const auto out = run(updates);
    ASSERT_EQ(out->count("finished"), 1);
    EXPECT_EQ(out->summary().installed, 1);
    EXPECT_EQ(out->summary().failed_details, std::vector<FailedUpdate>{});
    const auto events = parts.store.fetch_pending_logs({"error_message", "context"}, TABLE_SYSTEM_LOGS);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(std::get<std::string>(events.back()[std::string_view("context")]), "DriverUpdateWorker.run");
    EXPECT_NE(std::get<std::string>(events.back()[std::string_view("error_message")]).find("disk full"),
              std::string::npos);
}

TEST_F(UpdateRun, TheArchiveOfARunAfterAnEarlierUpdateOfADeviceRestoresItsDriver) {
    // Update All after a single update sends the scan's records again: the first
    // device's INF is then the package it ran before that update, replaced since.
    json single = json::array(), all = json::array();
    for (const auto& u : check_updates()) {
        if (u["driver_id"] == "intel-uhd-630") single.push_back(u);
        if (u["driver_id"] == "intel-uhd-630" || u["driver_id"] == "intel-wifi-ax200") all.push_back(u);
    }
    ASSERT_EQ(all.size(), 2u);
    const std::vector<std::string> names{TARGETS[0].name, TARGETS[1].name};
    std::map<std::string, json> original;
    for (const auto& name : names) original[name] = device_named(test::SimRoot::sample_machine(), name);
    auto archives = [&] {
        std::set<fs::path> out;
        for (const auto& e : fs::directory_iterator(folders / "Backup")) out.insert(e.path());
        return out;
    };

    run(single);
    const auto before = archives();
    ASSERT_EQ(before.size(), 1u);
    ASSERT_NE(device_named(parts.sim.machine(), names[0])["inf_name"], original[names[0]]["inf_name"]);
    run(all);
    fs::path archive;
    for (const auto& path : archives())
        if (!before.count(path)) archive = path;
    ASSERT_FALSE(archive.empty());

    std::string error;
    const auto metadata = read_backup_metadata(archive, &error);
    ASSERT_TRUE(metadata) << error;
    const test::ScopedEnv admin("QRVN_SIM_ADMIN", "1");
    DriverRestoreWorker restore(&parts.store, names, archive, *metadata);
    QObject receiver;
    QObject::connect(&restore, &DriverRestoreWorker::error, &receiver,
                     [&](const QString& e) { error = e.toStdString(); });
    ASSERT_TRUE(test::run_worker(restore));
    EXPECT_EQ(error, "");
    for (const auto& name : names) {
        const json now = device_named(parts.sim.machine(), name);
        EXPECT_EQ(now["driver_version"], original[name]["driver_version"]) << name;
        // The same package added back keeps its published name.
        EXPECT_EQ(now["inf_name"], original[name]["inf_name"]) << name;
    }
}

}  // namespace
}  // namespace quorvane
