#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <system_error>

#include "engine/backup_test_zip.h"
#include "engine/backup_worker.h"
#include "support/temp_dir.h"
#include "support/worker_run.h"

namespace quorvane {
namespace {
namespace fs = std::filesystem;
using test::drv;

struct Signals {
    std::vector<int> progress;
    std::vector<std::string> status;
    std::string finished, error;
    bool main_thread = true;
};

Signals run_backup(DriverBackupWorker& worker) {
    Signals seen;
    QObject receiver;
    auto on_gui = [&] { seen.main_thread = seen.main_thread && QThread::currentThread() == qApp->thread(); };
    QObject::connect(&worker, &DriverBackupWorker::progress, &receiver, [&](int p) {
        on_gui();
        seen.progress.push_back(p);
    });
    QObject::connect(&worker, &DriverBackupWorker::status, &receiver, [&](const QString& s) {
        on_gui();
        seen.status.push_back(s.toStdString());
    });
    QObject::connect(&worker, &DriverBackupWorker::finished, &receiver, [&](const QString& p) {
        on_gui();
        seen.finished = p.toStdString();
    });
    QObject::connect(&worker, &DriverBackupWorker::error, &receiver, [&](const QString& e) {
        on_gui();
        seen.error = e.toStdString();
    });
    EXPECT_TRUE(test::run_worker(worker));
    return seen;
}

ToolRunner exporting_pnputil() {
    return [](const std::vector<std::string>& argv, double, const CommandOptions&) {
        test::write_file(fs::path(argv.at(3)) / "pkg.inf", "[Version]");
        return ToolResult::exited(0, "Exported");
    };
}

TEST(BackupWorker, ReportsProgressAndTheArchiveOnTheGuiThread) {
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    test::TempDir dir;
    DriverBackupWorker worker({drv("A", "oem1.inf", "Network"), drv("B", "oem2.inf", "Audio")}, dir / "Backups");
    worker.set_tool_runner(exporting_pnputil());
    worker.set_temp_parent(dir.path());
    Signals seen = run_backup(worker);
    ASSERT_TRUE(seen.error.empty()) << seen.error;
    EXPECT_TRUE(seen.main_thread);
    EXPECT_THAT(seen.progress, ::testing::ElementsAre(25, 50, 70, 90, 100));
    EXPECT_EQ(seen.status.back(), "Finalizing...");
    EXPECT_TRUE(fs::exists(seen.finished));
    EXPECT_EQ(test::zip_member_names(seen.finished).back(), "metadata.json");
}

TEST(BackupWorker, FailureIsRecordedAndSignalled) {
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    test::TempDir dir;
    DriverBackupWorker worker({drv("Inbox", "machine.inf", "System")}, dir / "Backups");
    worker.set_tool_runner(exporting_pnputil());
    worker.set_temp_parent(dir.path());
    std::vector<std::string> rows;
    worker.set_event_logger([&](const std::string& m, const std::string& l, const std::string& c) {
        rows.push_back(l + "|" + c + "|" + m);
        throw std::runtime_error("store is gone");  // must not hide the error signal
    });
    Signals seen = run_backup(worker);
    EXPECT_EQ(seen.error, "No valid INF files selected.");
    EXPECT_TRUE(seen.finished.empty());
    EXPECT_THAT(rows, ::testing::ElementsAre("ERROR|DriverBackupWorker.run|No valid INF files selected."));
}

}  // namespace
}  // namespace quorvane

namespace quorvane {
namespace {

TEST(ToolRunner, TurnsRunnerFailuresIntoResultsThatKeepTheRunnersError) {
    const ToolResult missing = run_tool_hidden({"/nonexistent/pnputil", "/export-driver"}, 5);
    EXPECT_FALSE(missing.ran());
    EXPECT_FALSE(missing.timed_out());
    EXPECT_EQ(missing.exit_code(), -1);
    EXPECT_FALSE(missing.error().empty());
    EXPECT_THROW(missing.rethrow_failure(), std::system_error);

    const ToolResult slow = run_tool_hidden({"sleep", "5"}, 1);
    EXPECT_TRUE(slow.timed_out());
    EXPECT_FALSE(slow.ran());
    EXPECT_THROW(slow.rethrow_failure(), CommandTimeout);

    const ToolResult refused = run_tool_hidden({"sh", "-c", "echo out; echo '  err  ' >&2; exit 3"}, 5);
    EXPECT_TRUE(refused.ran());
    EXPECT_NO_THROW(refused.rethrow_failure());
    EXPECT_EQ(refused.exit_code(), 3);
    EXPECT_EQ(refused.result.out, "out\n");
    EXPECT_EQ(refused.detail(), "err");
    EXPECT_EQ(ToolResult::exited(1, "  only out \n").detail(), "only out");
    EXPECT_EQ(ToolResult::exited(1, "", std::string(600, 'x')).detail().size(), 500u);

    CommandOptions in_folder;
    in_folder.working_dir = "/";
    EXPECT_EQ(run_tool_hidden({"pwd"}, 5, in_folder).result.out, "/\n");
}

}  // namespace
}  // namespace quorvane
