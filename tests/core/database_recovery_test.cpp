// A writer process killed in the middle of a transaction leaves a store that
// opens normally, with every committed row and none of the rest.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "database_fixture.h"
#include "support/child_process.h"

using namespace quorvane;
using namespace quorvane::test;
namespace fs = std::filesystem;

TEST(StoreRecovery, AProcessKilledMidTransactionLeavesAnIntactStore) {
    TempDir dir;
    FakeMachine machine;
    LogCapture logs;
    const fs::path db = dir / "system.bin";
    const fs::path ready = dir / "ready";
    const int pid = start_child({helper_path("store_writer"), db.string(), machine.passphrase, ready.string(), "25"});
    for (int i = 0; i < 300 && !fs::exists(ready); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(ready)) << "the writer never reached its open transaction";
    ::kill(pid, SIGKILL);
    wait_child(pid);
    ASSERT_TRUE(fs::exists(fs::path(db.string() + "-wal"))) << "the killed writer should leave its log behind";

    Database store(settings_for(db, machine));
    EXPECT_FALSE(store.is_fallback_mode()) << logs.text();
    EXPECT_EQ(sql_text(store.connection().query_one("PRAGMA integrity_check")->operator[](0)), "ok");
    EXPECT_EQ(count_rows(store.connection(), TABLE_SYSTEM_LOGS), 25);
    EXPECT_EQ(count_rows(store.connection(), TABLE_DRIVERS), 0);
    EXPECT_EQ(std::get<std::int64_t>(store.connection()
                                         .query_one("SELECT count(*) FROM system_logs WHERE error_message LIKE "
                                                    "'committed %'")
                                         ->
                                         operator[](0)),
              25);
    EXPECT_FALSE(fs::exists(dir / "system.corrupt.bak"));
}

// A write-protected file in a writable folder opens for reading only: the run
// goes to memory instead of failing at its first write, and the file is kept.
TEST(StoreRecovery, AReadOnlyStoreIsLeftAloneAndTheRunGoesToMemory) {
    TempDir dir;
    FakeMachine machine;
    const fs::path db = dir / "system.bin";
    {
        Database store(settings_for(db, machine));
        store.log_system_event("kept", "INFO");
    }
    ASSERT_FALSE(fs::exists(fs::path(db.string() + "-wal")));
    // Root writes through any mode, so the writer runs as an unprivileged user
    // from a copy it can reach.
    const fs::path writer = dir / "store_writer";
    fs::copy_file(helper_path("store_writer"), writer);
    fs::permissions(dir.path(), fs::perms::all);
    fs::permissions(writer, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(db, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string before = read_file(db);

    std::vector<std::string> argv{writer.string(), db.string(), machine.passphrase, (dir / "ready").string(), "1"};
    if (::geteuid() == 0)
        argv.insert(argv.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    const ChildResult result = run_child(argv);
    EXPECT_EQ(result.exit_code, 3) << result.err;  // 3: the store is in memory
    EXPECT_EQ(read_file(db), before);
    EXPECT_FALSE(fs::exists(dir / "system.corrupt.bak"));
}
