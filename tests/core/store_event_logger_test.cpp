#include "core/database/store_event_logger.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "database_fixture.h"

namespace quorvane {
namespace {

TEST(StoreEventLogger, WritesTheRowThroughTheStore) {
    test::TempDir dir;
    test::FakeMachine machine;
    Database store(test::settings_for(dir / "system.bin", machine));
    const StoreEventLogger events(&store);
    ASSERT_TRUE(events);
    events("Extraction failed: no archive", "ERROR", "DriverRestoreWorker.run");
    const auto rows = store.fetch_pending_logs({"log_level", "error_message", "context"}, TABLE_SYSTEM_LOGS);
    ASSERT_EQ(rows.size(), 1u);
    auto row = rows[0];
    EXPECT_EQ(sql_text(row["log_level"]), "ERROR");
    EXPECT_EQ(sql_text(row["error_message"]), "Extraction failed: no archive");
    EXPECT_EQ(sql_text(row["context"]), "DriverRestoreWorker.run");
}

TEST(StoreEventLogger, AFailingWriteOrNoStoreNeverThrows) {
    test::LogCapture logs;
    EXPECT_FALSE(StoreEventLogger());
    EXPECT_FALSE(StoreEventLogger(static_cast<Database*>(nullptr)));
    StoreEventLogger()("nowhere", "ERROR", "ctx");
    StoreEventLogger(static_cast<Database*>(nullptr))("nowhere", "ERROR", "ctx");
    EXPECT_TRUE(logs.text().empty());

    const StoreEventLogger failing([](const std::string&, const std::string&, const std::string&) {
        throw std::runtime_error("database is locked");
    });
    const StoreEventLogger odd([](const std::string&, const std::string&, const std::string&) { throw 42; });
    EXPECT_NO_THROW(failing("Worker Crash: x", "CRITICAL", "Driver Restore"));
    EXPECT_NO_THROW(odd("Worker Crash: y", "CRITICAL", "Driver Restore"));
    EXPECT_TRUE(logs.contains("Worker Crash: x")) << logs.text();
    EXPECT_TRUE(logs.contains("database is locked")) << logs.text();
    EXPECT_TRUE(logs.contains("Worker Crash: y")) << logs.text();
}

}  // namespace
}  // namespace quorvane
