/*
 * Runs the backup worker against a fake pnputil and checks which signals the page would get, then
 * checks how the real tool runner reports a command that fails, hangs or exits with an error. A
 * worker test sets up the worker first, because building a Seen connects the recorders and runs
 * the worker to its end. What follows only reads the recorded signals and the files left in the
 * temporary folder. A run is expected to end in one of three signals: finished, error or
 * incomplete.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <system_error>

#include "engine/backup_test_zip.h"
#include "engine/backup_worker.h"
#include "support/core_app.h"
#include "support/signal_log.h"
#include "support/temp_dir.h"
#include "support/worker_run.h"

namespace quorvane {
namespace {
namespace fs = std::filesystem;
using test::drv;

// The worker's run, with its signals as the page receives them.
struct Seen : test::SignalLog {
    // The recorders must be connected before run_worker, or early signals would be lost. Since the
    // run happens in here, the tool runner, temporary parent and event logger have to be set on
    // the worker before a Seen is built.
    explicit Seen(DriverBackupWorker& worker) {
        record(&worker, &DriverBackupWorker::progress, "progress");
        record(&worker, &DriverBackupWorker::status, "status");
        record(&worker, &DriverBackupWorker::finished, "finished");
        record(&worker, &DriverBackupWorker::error, "error");
        record(&worker, &DriverBackupWorker::incomplete, "incomplete");
        EXPECT_TRUE(test::run_worker(worker));
    }
    // The last text of signal `name`, empty when it never came.
    std::string last(const std::string& name) const {
        const auto texts = values<QString>(name);
        return texts.empty() ? "" : texts.back().toStdString();
    }
};

ToolRunner exporting_pnputil() {
    return [](const std::vector<std::string>& argv, double, const CommandOptions&) {
        test::write_file(fs::path(argv.at(3)) / "pkg.inf", "[Version]");
        return ToolResult::exited(0, "Exported");
    };
}

TEST(BackupWorker, ReportsProgressAndTheArchiveOnTheGuiThread) {
    test::core_app();
    test::TempDir dir;
    DriverBackupWorker worker({drv("A", "oem1.inf", "Network"), drv("B", "oem2.inf", "Audio")}, dir / "Backups");
    worker.set_tool_runner(exporting_pnputil());
    worker.set_temp_parent(dir.path());
    const Seen seen(worker);
    // Stops here with the worker's own text, which says more than the mismatches that would
    // follow.
    ASSERT_EQ(seen.count("error"), 0) << seen.last("error");
    EXPECT_TRUE(seen.all_on_own_thread());
    // ElementsAre fixes the order and the number of steps, so a repeated or extra percentage fails
    // too.
    EXPECT_THAT(seen.values<int>("progress"), ::testing::ElementsAre(25, 50, 70, 90, 100));
    EXPECT_EQ(seen.last("status"), "Finalizing...");
    ASSERT_EQ(seen.count("finished"), 1);
    EXPECT_TRUE(fs::exists(seen.last("finished")));
    // The metadata is expected as the last member, after the exported packages.
    EXPECT_EQ(test::zip_member_names(seen.last("finished")).back(), "metadata.json");
}

TEST(BackupWorker, FailureIsRecordedAndSignalled) {
    test::core_app();
    test::TempDir dir;
    // machine.inf is not an exportable oemN.inf name, so nothing is left to export and the run
    // must end in an error.
    DriverBackupWorker worker({drv("Inbox", "machine.inf", "System")}, dir / "Backups");
    worker.set_tool_runner(exporting_pnputil());
    worker.set_temp_parent(dir.path());
    std::vector<std::string> rows;
    worker.set_event_logger([&](const std::string& m, const std::string& l, const std::string& c) {
        rows.push_back(l + "|" + c + "|" + m);
        throw std::runtime_error("store is gone");  // must not hide the error signal
    });
    const Seen seen(worker);
    // The logger has thrown by now, so this text shows that the signal is sent even when the event
    // store fails.
    EXPECT_EQ(seen.last("error"), "No valid INF files selected.");
    EXPECT_EQ(seen.count("finished"), 0);
    EXPECT_THAT(rows, ::testing::ElementsAre("ERROR|DriverBackupWorker.run|No valid INF files selected."));
}

TEST(BackupWorker, BuiltInDriversLeaveTheRunCompleteAFailedExportMakesItIncompleteWithItsName) {
    test::core_app();
    {
        test::TempDir dir;
        // Three kinds of driver: one that can be exported, one without an INF name and one with a
        // built-in INF. The last two are passed over, and the run still ends in finished rather
        // than incomplete.
        DriverBackupWorker worker({drv("A", "oem1.inf", "Network"), drv("Loose", std::nullopt, "Other"),
                                   drv("Inbox", "machine.inf", "System")},
                                  dir / "Backups");
        worker.set_tool_runner(exporting_pnputil());
        worker.set_temp_parent(dir.path());
        const Seen seen(worker);
        EXPECT_EQ(seen.count("incomplete"), 0);
        EXPECT_EQ(seen.count("error"), 0);
        ASSERT_EQ(seen.count("finished"), 1);
        // The skip notice must be the first status. It counts 1, not 2, because the driver without
        // an INF name is not part of it.
        EXPECT_EQ(seen.values<QString>("status").front().toStdString(),
                  "Skipped 1 driver(s) with unexpected INF name(s): machine.inf");
    }
    test::TempDir dir;
    DriverBackupWorker worker({drv("A", "oem1.inf", "Network"), drv("Refused", "oem2.inf", "Audio")}, dir / "Backups");
    worker.set_tool_runner([](const std::vector<std::string>& argv, double, const CommandOptions&) {
        // Refuses one package of the two by its INF name in argv[2], so the run has both a success
        // and a failure to report.
        if (argv.at(2) == "oem2.inf") return ToolResult::exited(5, "", "export refused");
        test::write_file(fs::path(argv.at(3)) / "pkg.inf", "[Version]");
        return ToolResult::exited(0, "Exported");
    });
    worker.set_temp_parent(dir.path());
    std::vector<std::string> rows;
    worker.set_event_logger(
        [&](const std::string& m, const std::string& l, const std::string&) { rows.push_back(l + "|" + m); });
    const Seen seen(worker);
    // An incomplete run sends neither finished nor error; a page that listened to those two alone
    // would never learn that it ended.
    EXPECT_EQ(seen.count("finished"), 0);
    EXPECT_EQ(seen.count("error"), 0);
    const auto incomplete = seen.of("incomplete");
    ASSERT_EQ(incomplete.size(), 1u);
    // The first argument is the path of the archive, which is kept with the packages that did
    // export; the second is the text naming those that did not.
    EXPECT_TRUE(fs::exists(incomplete[0][0].toString().toStdString()));
    EXPECT_THAT(incomplete[0][1].toString().toStdString(),
                ::testing::HasSubstr("1 driver package(s) could not be exported (Refused (oem2.inf): "));
    EXPECT_THAT(rows, ::testing::ElementsAre(::testing::StartsWith("WARNING|Backup incomplete")));
}

}  // namespace
}  // namespace quorvane

namespace quorvane {
namespace {

// Runs real commands, so it needs a Unix-like system with sh, sleep and pwd. A result falls into
// one of three states here: never started, timed out, or ran with some exit code.
TEST(ToolRunner, TurnsRunnerFailuresIntoResultsThatKeepTheRunnersError) {
    // A program that can't be started doesn't throw at the call. The error is held in the result,
    // the exit code reads -1, and rethrow_failure brings the original exception back.
    const ToolResult missing = run_tool_hidden({"/nonexistent/pnputil", "/export-driver"}, 5);
    EXPECT_FALSE(missing.ran());
    EXPECT_FALSE(missing.timed_out());
    EXPECT_EQ(missing.exit_code(), -1);
    EXPECT_FALSE(missing.error().empty());
    EXPECT_THROW(missing.rethrow_failure(), std::system_error);

    // The command needs 5 seconds and gets 1, so the limit ends it.
    const ToolResult slow = run_tool_hidden({"sleep", "5"}, 1);
    EXPECT_TRUE(slow.timed_out());
    EXPECT_FALSE(slow.ran());
    EXPECT_THROW(slow.rethrow_failure(), CommandTimeout);

    // A non-zero exit still counts as having run, so rethrow_failure stays silent and the caller
    // must look at exit_code itself.
    const ToolResult refused = run_tool_hidden({"sh", "-c", "echo out; echo '  err  ' >&2; exit 3"}, 5);
    EXPECT_TRUE(refused.ran());
    EXPECT_NO_THROW(refused.rethrow_failure());
    EXPECT_EQ(refused.exit_code(), 3);
    EXPECT_EQ(refused.result.out, "out\n");
    // detail() trims the error output, while result.out above keeps its line break. With no error
    // output it falls back to the trimmed standard output, and it cuts long text to 500
    // characters.
    EXPECT_EQ(refused.detail(), "err");
    EXPECT_EQ(ToolResult::exited(1, "  only out \n").detail(), "only out");
    EXPECT_EQ(ToolResult::exited(1, "", std::string(600, 'x')).detail().size(), 500u);

    CommandOptions in_folder;
    in_folder.working_dir = "/";
    EXPECT_EQ(run_tool_hidden({"pwd"}, 5, in_folder).result.out, "/\n");
}

}  // namespace
}  // namespace quorvane
