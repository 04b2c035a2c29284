// One crash report against the real store and the reference backend: what the
// archive holds byte for byte, what is marked, and how each failure ends.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "base/app_state.h"
#include "base/digest.h"
#include "crash_reporter/crash_report_archive.h"
#include "crash_reporter/crash_report_job.h"
#include "platform/file_tree.h"
#include "report_fixture.h"
#include "support/log_capture.h"

namespace quorvane::test {
namespace {
namespace fs = std::filesystem;
using Kind = CrashReportOutcome::Kind;

struct Recorded {
    std::vector<std::string> statuses;
    std::vector<int> progress;
    CrashReportEvents events() {
        return {[this](int p) { progress.push_back(p); },
                [this](const std::string& a, const std::string& b) { statuses.push_back(a + " | " + b); }};
    }
};

std::string timestamp_of(Database& db, const std::string& table, std::int64_t id) {
    for (const auto& row : db.fetch_pending_logs({"id", "timestamp"}, table))
        if (std::get<std::int64_t>(row[0]) == id) return *sql_text(row[1]);
    return "<none>";
}

class CrashReportJobTest : public ::testing::Test, public ReportFixture {
protected:
    CrashReportOutcome run(Recorded* recorded = nullptr) {
        APIClient client(backend.client_base(), *store, backend.ca_bundle());
        CrashReportJob job(*store, client, logs());
        return recorded ? job.run(recorded->events()) : job.run();
    }
};

TEST_F(CrashReportJobTest, ArchiveHoldsTheRowsAndTheLogFolderExactlyAndOnlyTheReadRowsAreMarked) {
    store->log_crash_event("boom \"q\" \\ /\nline2\tcaf\xC3\xA9 \xF0\x9F\x98\x80 \x7f", "ctx never sent");
    store->log_system_event("disk low", "WARNING", "ctx");
    const std::string crash_ts = timestamp_of(*store, TABLE_CRASH_LOGS, 1);
    const std::string event_ts = timestamp_of(*store, TABLE_SYSTEM_LOGS, 1);
    write_file(logs() / "app_2026-12-31.log", "");
    fs::create_directories(logs() / "old" / "deep");
    write_file(logs() / "old" / "deep" / "app_2026-11-02.log", "older lines\n");
    fs::create_directories(logs() / "empty");
    const std::time_t stamp = (std::time(nullptr) - 86400 * 3) & ~std::time_t{1};  // zip times count in 2 s
    const struct timespec times[2] = {{stamp, 0}, {stamp, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (logs() / "old" / "deep" / "app_2026-11-02.log").c_str(), times, 0), 0);
    // Links must carry nothing of the user's out of the machine.
    write_file(dir / "canary.txt", "CANARY-SECRET");
    fs::create_directories(dir / "private");
    write_file(dir / "private" / "key.txt", "CANARY-FOLDER");
    fs::create_symlink(dir / "canary.txt", logs() / "link.log");
    fs::create_directory_symlink(dir / "private", logs() / "linked_folder");

    // A row written while the report is packed is not in it and stays unsent.
    Recorded recorded;
    APIClient client(backend.client_base(), *store, backend.ca_bundle());
    CrashReportJob job(*store, client, logs());
    CrashReportEvents events = recorded.events();
    events.status = [&](const std::string& a, const std::string& b) {
        if (b == "Packing and compressing system data...") store->log_system_event("late arrival", "INFO");
        recorded.statuses.push_back(a + " | " + b);
    };
    const CrashReportOutcome outcome = job.run(events);

    ASSERT_EQ(outcome.kind, Kind::Sent) << outcome.error;
    EXPECT_EQ(outcome.records, 2);
    const auto reports = stored_reports();
    ASSERT_EQ(reports.size(), 1u);
    const std::string& report = reports[0];
    EXPECT_EQ(outcome.bytes, static_cast<long long>(report.size()));
    EXPECT_EQ(recorded.progress, (std::vector<int>{75, 100}));
    EXPECT_EQ(recorded.statuses, (std::vector<std::string>{
                                     "Connecting... | Checking server availability...",
                                     "Connecting... | Accessing system data...",
                                     "Reading Logs | Extracting system data...",
                                     "Archiving data | Packing and compressing system data...",
                                     "Archiving data | Finalizing data package...",
                                     "Sending Data | Sending diagnostic data...",
                                     "Finalizing System | Updating data processing indices...",
                                 }));

    // Signed over the archive bytes themselves, as one "file" part.
    const auto requests = backend.requests();
    ASSERT_EQ(requests.size(), 3u) << requests.dump();
    const auto& upload = requests[2];
    EXPECT_EQ(upload["target"], "/api/client/crash-reports");
    EXPECT_EQ(upload["headers"]["X-Body-SHA256"], sha256_hex(report));
    EXPECT_TRUE(upload["headers"].contains("X-Signature"));
    EXPECT_EQ(upload["headers"]["Content-Type"].get<std::string>().rfind("multipart/form-data", 0), 0u);

    const auto members = read_zip(report);
    ASSERT_EQ(names_of(members),
              (std::vector<std::string>{"crash_logs.json", "system_logs.json", "app_logs_folder.zip"}));
    for (const auto& m : members) {
        EXPECT_EQ(m.method, ZIP_CM_DEFLATE) << m.name;
        EXPECT_LE(std::abs(m.modified - std::time(nullptr)), 120) << m.name;
    }
    EXPECT_EQ(members[0].bytes,
              "[\n  {\n    \"log_id\": 1,\n    \"timestamp\": \"" + crash_ts +
                  "\",\n    \"error_details\": \"boom \\\"q\\\" \\\\ /\\nline2\\tcaf\\u00e9 \\ud83d\\ude00 \\u007f\"\n"
                  "  }\n]");
    EXPECT_EQ(members[1].bytes, "[\n  {\n    \"log_id\": 1,\n    \"timestamp\": \"" + event_ts +
                                    "\",\n    \"level\": \"WARNING\",\n    \"message\": \"disk low\"\n  }\n]");

    const auto logs_zip = read_zip(members[2].bytes);
    ASSERT_EQ(names_of(logs_zip), (std::vector<std::string>{"app_2026-12-31.log", "old/deep/app_2026-11-02.log"}));
    EXPECT_EQ(logs_zip[0].bytes, "");
    EXPECT_EQ(logs_zip[1].bytes, "older lines\n");
    EXPECT_EQ(logs_zip[1].modified, stamp);
    for (const auto& m : logs_zip) EXPECT_EQ(m.method, ZIP_CM_DEFLATE) << m.name;
    EXPECT_EQ(members[2].bytes.find("CANARY"), std::string::npos);

    EXPECT_TRUE(unsent(TABLE_CRASH_LOGS).empty());
    EXPECT_EQ(unsent(TABLE_SYSTEM_LOGS), (std::vector<std::int64_t>{2})) << "only the late row waits";
    EXPECT_TRUE(fs::exists(logs() / "old" / "deep" / "app_2026-11-02.log")) << "the log folder is left as it was";
}

TEST_F(CrashReportJobTest, WhatIsPackedFollowsWhatThereIs) {
    const struct {
        const char* name;
        int system_rows;
        int logs;  // 0 no folder, 1 empty folder, 2 only an empty subfolder, 3 one empty file
        Kind kind;
        std::vector<std::string> members;
        int nested_files;
    } cases[] = {
        {"nothing at all", 0, 0, Kind::NothingToSend, {}, 0},
        {"an empty log folder", 0, 1, Kind::NothingToSend, {}, 0},
        {"only an empty subfolder", 0, 2, Kind::Sent, {"app_logs_folder.zip"}, 0},
        {"today's empty log", 0, 3, Kind::Sent, {"app_logs_folder.zip"}, 1},
        {"system rows, no log folder", 2, 0, Kind::Sent, {"system_logs.json"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(logs());
        if (c.logs >= 1) fs::create_directories(logs());
        if (c.logs == 2) fs::create_directories(logs() / "sub");
        if (c.logs == 3) write_file(logs() / "app_2026-12-31.log", "");
        for (int i = 0; i < c.system_rows; ++i) store->log_system_event("event " + std::to_string(i), "INFO");
        const std::size_t before = stored_reports().size();
        backend.reset();

        Recorded recorded;
        const auto outcome = run(&recorded);
        ASSERT_EQ(outcome.kind, c.kind) << outcome.error;
        EXPECT_EQ(outcome.records, c.system_rows);
        if (c.kind == Kind::NothingToSend) {
            EXPECT_EQ(outcome.bytes, 0);
            EXPECT_TRUE(recorded.progress.empty());
            EXPECT_EQ(recorded.statuses.size(), 3u);
            EXPECT_EQ(upload_attempts(), 0u);
            continue;
        }
        const auto reports = stored_reports();
        ASSERT_EQ(reports.size(), before + 1);
        const auto members = read_zip(reports.back());
        EXPECT_EQ(names_of(members), c.members);
        EXPECT_EQ(outcome.bytes, static_cast<long long>(reports.back().size()));
        const bool packed_folder = c.logs >= 1;
        EXPECT_EQ(std::count(recorded.statuses.begin(), recorded.statuses.end(),
                             "Archiving data | Finalizing data package..."),
                  packed_folder ? 1 : 0);
        if (packed_folder) {
            EXPECT_EQ(read_zip(members.back().bytes).size(), static_cast<std::size_t>(c.nested_files));
        }
        EXPECT_TRUE(unsent(TABLE_SYSTEM_LOGS).empty());
    }
}

TEST_F(CrashReportJobTest, ALinkInPlaceOfTheLogFolderIsLeftOutAndSaidInTheLog) {
    fs::create_directories(dir / "ssh");
    write_file(dir / "ssh" / "id_ed25519", "-----BEGIN OPENSSH PRIVATE KEY-----");
    fs::remove_all(logs());
    fs::create_directory_symlink(dir / "ssh", logs());
    for (const bool rows : {false, true}) {
        SCOPED_TRACE(rows ? "with a row to send" : "nothing else to send");
        if (rows) store->log_crash_event("crash");
        backend.reset();
        LogCapture log;
        const auto outcome = run();
        EXPECT_TRUE(log.contains("[warning] The logs folder " + logs().string() +
                                 " is a link; it is left out of the crash report."))
            << log.text();
        if (!rows) {
            EXPECT_EQ(outcome.kind, Kind::NothingToSend);
            EXPECT_EQ(upload_attempts(), 0u);
            continue;
        }
        ASSERT_EQ(outcome.kind, Kind::Sent) << outcome.error;
        const auto reports = stored_reports();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(names_of(read_zip(reports[0])), (std::vector<std::string>{"crash_logs.json"}));
        EXPECT_EQ(reports[0].find("OPENSSH"), std::string::npos);
    }
}

long peak_memory_kib() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_F(CrashReportJobTest, ALogBeyondTheCapGoesAsItsNewestPartAfterALineSayingSo) {
    // A sparse gigabyte whose end is known: holding it whole would cost that much memory.
    const std::uint64_t size = std::uint64_t{1} << 30;
    std::string tail;
    for (int i = 0; tail.size() < 100000; ++i) tail += "2026-12-31 10:00:00 [ERROR] line " + std::to_string(i) + "\r\n";
    {
        const int fd = ::open((logs() / "app_2026-12-30.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(size - tail.size())),
                  static_cast<ssize_t>(tail.size()));
        ::close(fd);
    }
    write_file(logs() / "app_2026-12-31.log", "today\r\n");
    const long before = peak_memory_kib();

    const auto outcome = run();
    ASSERT_EQ(outcome.kind, Kind::Sent) << outcome.error;
    EXPECT_LT(peak_memory_kib() - before, 256 * 1024) << "KiB more at the peak";
    const auto reports = stored_reports();
    ASSERT_EQ(reports.size(), 1u);
    const auto nested = read_zip(read_zip(reports[0]).back().bytes);
    ASSERT_EQ(names_of(nested), (std::vector<std::string>{"app_2026-12-30.log", "app_2026-12-31.log"}));
    const std::string& cut = nested[0].bytes;
    const std::string head = log_cut_line(size - MAX_LOG_BYTES_PER_FILE, MAX_LOG_BYTES_PER_FILE);
    EXPECT_EQ(head,
              "[Cut for the crash report: the first 1069547520 bytes of this log are left out; its last "
              "4194304 bytes follow.]\r\n");
    ASSERT_EQ(cut.size(), head.size() + MAX_LOG_BYTES_PER_FILE);
    EXPECT_EQ(cut.substr(0, head.size()), head);
    EXPECT_EQ(cut.substr(cut.size() - tail.size()), tail);
    EXPECT_EQ(cut.find_first_not_of('\0', head.size()), cut.size() - tail.size());
    EXPECT_EQ(nested[1].bytes, "today\r\n") << "a log within the cap goes whole";
}

// Files are read when the archive is written: one cut short by then gives what is left,
// one that went is named by the error.
TEST(LogFolderArchive, AFileChangedAfterTheListingGivesWhatItHoldsAndAGoneOneIsNamed) {
    TempDir dir;
    write_file(dir / "a.log", "0123456789");
    write_file(dir / "b.log", "bbb");
    const platform::FolderTree tree(dir.path());
    const auto files = tree.regular_files();
    ASSERT_EQ(files.size(), 2u);

    MemoryZip shrunk;
    shrunk.add_file(files[0], 4);
    shrunk.add_file(files[1], 4);
    ::truncate((dir / "a.log").c_str(), 8);
    const auto members = read_zip(shrunk.finish());
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].bytes, log_cut_line(6, 4) + "67");
    EXPECT_EQ(members[1].bytes, "bbb");

    MemoryZip gone;
    gone.add_file(files[0], 100);
    fs::remove(dir / "a.log");
    try {
        gone.finish();
        ADD_FAILURE() << "no error for the file that went";
    } catch (const platform::FileVanished& error) {
        EXPECT_NE(std::string(error.what()).find("a.log"), std::string::npos) << error.what();
    }
}

TEST_F(CrashReportJobTest, FailuresMarkNothingAndSayWhy) {
    const struct {
        const char* name;
        nlohmann::json fault;
        std::string error;
        bool uploaded;
    } cases[] = {
        {"health probe fails",
         {{"path", "/api/health"}, {"status", 503}, {"count", 3}},
         "Reporting server is not reachable.",
         false},
        {"upload answered 500", {{"path", "/api/client/crash-reports"}, {"status", 500}}, "HTTP 500", true},
        {"upload refused with a detail",
         {{"path", "/api/client/crash-reports"}, {"status", 413}, {"body", R"({"detail": "Report too large"})"}},
         "Report too large",
         true},
        {"upload rate-limited",
         {{"path", "/api/client/crash-reports"}, {"status", 429}, {"retry_after", "5"}},
         "Rate limit exceeded. Please wait before trying again.",
         true},
    };
    store->log_crash_event("crash");
    store->log_system_event("event", "INFO");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend.reset();
        backend.arm_fault(c.fault);
        const auto outcome = run();
        EXPECT_EQ(outcome.kind, Kind::Failed);
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(upload_attempts(), c.uploaded ? 1u : 0u);
        EXPECT_EQ(unsent(TABLE_CRASH_LOGS), (std::vector<std::int64_t>{1}));
        EXPECT_EQ(unsent(TABLE_SYSTEM_LOGS), (std::vector<std::int64_t>{1}));
    }
    EXPECT_TRUE(stored_reports().empty());
    // The rows go with the next report that is accepted.
    backend.reset();
    EXPECT_EQ(run().kind, Kind::Sent);
    EXPECT_TRUE(unsent(TABLE_CRASH_LOGS).empty());
}

TEST_F(CrashReportJobTest, AStoreErrorIsARuntimeExceptionAndNothingIsSent) {
    store->log_crash_event("crash");
    store->connection().execute("DROP TABLE system_logs");
    const auto outcome = run();
    EXPECT_EQ(outcome.kind, Kind::Failed);
    EXPECT_EQ(outcome.error.rfind("Runtime Exception: ", 0), 0u) << outcome.error;
    EXPECT_NE(outcome.error.find("system_logs"), std::string::npos) << outcome.error;
    EXPECT_EQ(upload_attempts(), 0u);
    EXPECT_EQ(unsent(TABLE_CRASH_LOGS), (std::vector<std::int64_t>{1}));
}

TEST_F(CrashReportJobTest, StopDuringADelayedUploadEndsPromptlyAndMarksNothing) {
    store->log_crash_event("crash");
    backend.arm_fault({{"path", "/api/client/crash-reports"}, {"mode", "delay"}, {"delay_ms", 30000}});
    APIClient client(backend.client_base(), *store, backend.ca_bundle());
    CrashReportJob job(*store, client, logs());
    CrashReportOutcome outcome;
    std::thread runner([&] { outcome = job.run(); });
    while (upload_attempts() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto asked = std::chrono::steady_clock::now();
    job.stop();
    runner.join();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(5));
    EXPECT_EQ(outcome.kind, Kind::Stopped) << outcome.error;
    EXPECT_FALSE(job.accepted());
    EXPECT_EQ(unsent(TABLE_CRASH_LOGS), (std::vector<std::int64_t>{1}));
}

}  // namespace
}  // namespace quorvane::test
