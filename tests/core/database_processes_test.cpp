// Two programs on one store at once, as the crash reporter opens the store
// while the main program runs: every committed row arrives, and the
// write-ahead log stays the one file all of them write to.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include "database_fixture.h"
#include "support/child_process.h"
#include "support/wait_for.h"

using namespace quorvane;
using namespace quorvane::test;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(StoreProcesses, TwoWritingProcessesAndAReaderLoseNoRowAndKeepOneLog) {
    TempDir dir;
    FakeMachine machine;
    const fs::path db = dir / "system.bin";
    const fs::path wal = db.string() + "-wal";
    {
        Database store(settings_for(db, machine));
        ASSERT_FALSE(store.is_fallback_mode());
    }
    constexpr int threads = 10, rows = 100;
    const auto peer = [&](const std::string& name, std::vector<std::string> mode) {
        std::vector<std::string> argv{helper_path("store_peer"), db.string(), machine.passphrase, dir.path().string(),
                                      name};
        argv.insert(argv.end(), mode.begin(), mode.end());
        return start_watched_child(argv, {}, dir / (name + ".log"));
    };
    const std::vector<std::string> write{"write", std::to_string(threads), std::to_string(rows)};
    const int first = peer("first", write);
    const int second = peer("second", write);
    const int reader = peer("reader", {"read"});
    const auto stop_all = [&] {
        std::ofstream(dir / "stop") << "stop";
        return std::vector<int>{wait_child(first), wait_child(second), wait_child(reader)};
    };
    const bool ready = wait_for(
        [&] {
            return fs::exists(dir / "first.ready") && fs::exists(dir / "second.ready") &&
                   fs::exists(dir / "reader.ready");
        },
        120s, 5ms);
    if (!ready) {
        stop_all();
        FAIL() << "a peer did not open the store: " << read_file(dir / "first.log") << read_file(dir / "reader.log");
    }

    // Each writer keeps its first connection open until both are done, so the
    // log may never go away meanwhile.
    std::ofstream(dir / "go") << "go";
    std::set<ino_t> logs_seen;
    int log_missing = 0;
    const bool done = wait_for(
        [&] {
            struct stat st {};
            if (::stat(wal.c_str(), &st) == 0) logs_seen.insert(st.st_ino);
            else if (!logs_seen.empty())
                ++log_missing;
            return fs::exists(dir / "first.done") && fs::exists(dir / "second.done");
        },
        240s, 1ms);
    const std::vector<int> codes = stop_all();
    ASSERT_TRUE(done) << "the writers did not finish";
    std::string outputs;
    for (const char* name : {"first", "second", "reader"}) {
        const std::string output = read_file(dir / (std::string(name) + ".log"));
        EXPECT_EQ(output.find("malformed"), std::string::npos) << name << ": " << output;
        outputs += std::string(name) + ": " + output.substr(0, 2000) + "\n";
    }
    EXPECT_EQ(codes, (std::vector<int>{0, 0, 0})) << outputs;
    EXPECT_EQ(logs_seen.size(), 1u) << "the write-ahead log was made again under the writers";
    EXPECT_EQ(log_missing, 0) << "the write-ahead log was deleted under the writers";

    Database store(settings_for(db, machine));
    ASSERT_FALSE(store.is_fallback_mode());
    EXPECT_EQ(count_rows(store.connection(), TABLE_SYSTEM_LOGS), 2 * threads * rows);
    EXPECT_EQ(sql_text(store.connection().query_one("PRAGMA integrity_check")->operator[](0)), "ok");
}
