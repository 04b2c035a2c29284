/*
 * Checks DriverRestoreWorker, the Qt side of a restore, through the signals it emits and the state
 * it holds afterwards. Fixture supplies a two-driver archive and a faked tool runner, and Seen
 * records the signals and runs the worker. The order matters: the core application and the
 * QRVN_SIM_ADMIN variable come first, then the worker, then prepare, and Seen last, because
 * constructing it starts the run.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdlib>

#include "engine/backup_test_zip.h"
#include "engine/restore_worker.h"
#include "support/core_app.h"
#include "support/signal_log.h"
#include "support/temp_dir.h"
#include "support/worker_run.h"
#include "support/scoped_env.h"

namespace quorvane {
namespace {
namespace fs = std::filesystem;

// The worker's run, with its signals as the page receives them.
struct Seen : test::SignalLog {
    // The signals are hooked up before run_worker, or the early ones would be missed. By the time
    // the constructor returns the run is over, so tests only read from a Seen.
    explicit Seen(DriverRestoreWorker& worker) {
        record(&worker, &DriverRestoreWorker::progress, "progress");
        record(&worker, &DriverRestoreWorker::task_progress, "task");
        record(&worker, &DriverRestoreWorker::status, "status");
        record(&worker, &DriverRestoreWorker::finished, "finished");
        record(&worker, &DriverRestoreWorker::error, "error");
        EXPECT_TRUE(test::run_worker(worker));
    }
    // Gives the text of the last error signal, or an empty string when none was emitted.
    std::string error() const {
        const auto errors = values<QString>("error");
        return errors.empty() ? "" : errors.back().toStdString();
    }
};

struct Fixture {
    test::TempDir dir;
    // Initialised from dir, so it has to stay declared after it.
    fs::path zip = dir / "backup.zip";
    std::vector<std::string> calls;
    // Uses the same strings as calls: the INF file name for pnputil, the program name for other
    // tools. A missing entry means exit code 0.
    std::map<std::string, int> codes;

    Fixture() {
        test::write_zip(zip, {{"A_oem1.inf/a.inf", "[Version]"},
                              {"B_oem2.inf/b.inf", "[Version]"},
                              {"metadata.json", R"({"driver_mapping": {"A/oem1.inf": ["A"], "B/oem2.inf": ["B"]}})"}});
        fs::create_directories(dir / "tmp");
    }
    // The runner keeps a pointer to this fixture, so the fixture has to outlive the worker. The
    // tests ensure this by declaring it first.
    void prepare(DriverRestoreWorker& worker) {
        worker.set_tool_runner([this](const std::vector<std::string>& argv, double, const CommandOptions&) {
            calls.push_back(argv.at(0) == "pnputil" ? fs::path(argv.at(2)).filename().string() : argv.at(0));
            auto it = codes.find(calls.back());
            return ToolResult::exited(it == codes.end() ? 0 : it->second);
        });
        worker.set_temp_parent(dir / "tmp");
    }
    // Repeats the mapping stored in the archive's metadata.json, so the two have to be changed
    // together.
    nlohmann::ordered_json metadata() const {
        return nlohmann::ordered_json::parse(R"({"driver_mapping": {"A/oem1.inf": ["A"], "B/oem2.inf": ["B"]}})");
    }
};

TEST(RestoreWorker, RestoresAndOffersTheRestart) {
    test::core_app();
    const test::ScopedEnv admin("QRVN_SIM_ADMIN", "1");
    Fixture f;
    // B asks for a restart. The signals look the same as for a plain success, so the restart shows
    // only in reboot_required and trigger_drivers.
    f.codes = {{"b.inf", 3010}};
    DriverRestoreWorker worker(nullptr, {"A", "B"}, f.zip, f.metadata());
    f.prepare(worker);
    const Seen seen(worker);
    EXPECT_THAT(seen.lines(), ::testing::ElementsAre(
                                  "status Extracting backup files...", "task 100", "task 0", "status Restoring: A...",
                                  "task 50", "task 100", "progress 50", "task 0", "status Restoring: B...", "task 50",
                                  "task 100", "progress 100", "status Restoration Process Finished.", "finished"))
        << seen.error();
    EXPECT_TRUE(worker.reboot_required());
    EXPECT_THAT(worker.trigger_drivers(), ::testing::ElementsAre("B"));
    EXPECT_TRUE(fs::is_empty(f.dir / "tmp"));
}

TEST(RestoreWorker, FailedInstallIsAnErrorNotASuccess) {
    test::core_app();
    const test::ScopedEnv admin("QRVN_SIM_ADMIN", "1");
    Fixture f;
    f.codes = {{"a.inf", 5}};
    DriverRestoreWorker worker(nullptr, {"A", "B"}, f.zip, f.metadata());
    f.prepare(worker);
    const Seen seen(worker);
    // finished and error exclude each other here: one failed driver is enough to hold back
    // finished, although B is not among the failures.
    EXPECT_EQ(seen.count("finished"), 0);
    EXPECT_THAT(seen.error(), ::testing::StartsWith("1 of 2 driver(s) could not be restored: A: pnputil exit code 5"));
    EXPECT_THAT(worker.failed_drivers(), ::testing::SizeIs(1));
}

TEST(RestoreWorker, CheckpointFailureIsRecordedAsANotice) {
    test::core_app();
    Fixture f;
    // The restore point is made through powershell, and a non-zero exit code makes
    // create_restore_point return false.
    f.codes = {{"powershell", 1}};
    DriverRestoreWorker worker(nullptr, {"A"}, f.zip, f.metadata());
    f.prepare(worker);
    std::vector<std::string> rows;
    worker.set_event_logger([&](const std::string& m, const std::string& l, const std::string& c) {
        rows.push_back(l + " " + c + ": " + m);
    });
    EXPECT_FALSE(worker.create_restore_point());
    EXPECT_EQ(f.calls, (std::vector<std::string>{"powershell"}));
    // The faked result is built from an exit code alone, and no text follows the colon of the
    // notice.
    EXPECT_THAT(rows, ::testing::ElementsAre("WARNING Restore Point Creator: Restore point notice: "));
}

TEST(RestoreWorker, RefusesWithoutAdministratorRights) {
    test::core_app();
    const test::ScopedEnv admin("QRVN_SIM_ADMIN", "0");
    Fixture f;
    DriverRestoreWorker worker(nullptr, {"A"}, f.zip, f.metadata());
    f.prepare(worker);
    const Seen seen(worker);
    EXPECT_EQ(seen.error(), "Administrator privileges required.");
    // The refusal comes before any tool is called, so neither powershell nor pnputil shows up.
    EXPECT_TRUE(f.calls.empty());
    EXPECT_TRUE(fs::is_empty(f.dir / "tmp"));
}

}  // namespace
}  // namespace quorvane
