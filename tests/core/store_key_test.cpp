// The store's key derived once: connections keyed with the derived key and the
// file's salt read the same file as connections keyed with the passphrase.

#include <gtest/gtest.h>

#include <thread>

#include "core/database/store_key.h"
#include "database_fixture.h"

using namespace quorvane;
using namespace quorvane::test;
namespace fs = std::filesystem;

namespace {

const std::string PASSPHRASE = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

void write_row(const fs::path& db, const std::string& key) {
    auto connection = raw_open(db, key);
    connection->exec("PRAGMA journal_mode=WAL; CREATE TABLE t (a TEXT); INSERT INTO t VALUES ('kept');");
    connection->close();
}

// The salt a file starts with, read through a connection as the store does.
std::optional<std::string> salt_of(const fs::path& db) {
    if (!fs::exists(db)) return std::nullopt;
    return Connection::open(db.string(), false, true)->file_header(StoreKey::SALT_SIZE);
}

std::optional<std::string> read_row(const fs::path& db, const std::string& key) {
    try {
        auto connection = raw_open(db, key);
        auto row = connection->query_one("SELECT a FROM t");
        return row ? sql_text((*row)[0]) : std::nullopt;
    } catch (const DatabaseError&) {
        return std::nullopt;
    }
}

TEST(StoreKey, AFileWrittenWithOneFormOpensWithTheOther) {
    struct Case {
        const char* name;
        bool written_with_passphrase;
    };
    for (const Case c : {Case{"passphrase, then derived key", true}, Case{"derived key, then passphrase", false}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path db = dir / "system.bin";
        StoreKey key(PASSPHRASE);
        // A new file takes the salt of the key text that creates it.
        const std::string derived_first = key.for_salt(salt_of(db));
        write_row(db, c.written_with_passphrase ? PASSPHRASE : derived_first);
        const std::string derived = key.for_salt(salt_of(db));
        if (!c.written_with_passphrase) {
            EXPECT_EQ(derived, derived_first);
        }
        ASSERT_EQ(derived.size(), 3 + 2 * (StoreKey::KEY_SIZE + StoreKey::SALT_SIZE));

        EXPECT_EQ(read_row(db, derived), "kept");
        EXPECT_EQ(read_row(db, PASSPHRASE), "kept");
        EXPECT_EQ(read_row(db, StoreKey::raw_key_text("another passphrase", *salt_of(db))), std::nullopt);
        EXPECT_EQ(read_row(db, "another passphrase"), std::nullopt);
    }
}

TEST(StoreKey, TheKeyFollowsTheFileWhenItIsReplaced) {
    TempDir dir;
    const fs::path db = dir / "system.bin";
    write_row(db, PASSPHRASE);
    StoreKey key(PASSPHRASE);
    const std::string first = key.for_salt(salt_of(db));
    fs::remove(db);
    fs::remove(dir / "system.bin-wal");
    fs::remove(dir / "system.bin-shm");
    write_row(db, PASSPHRASE);
    const std::string second = key.for_salt(salt_of(db));
    EXPECT_NE(first, second);
    EXPECT_EQ(read_row(db, second), "kept");
}

// The manager's own connections: the store a run made on derived keys is the
// store a passphrase opens, and the other way round, on every thread.
TEST(StoreKey, AStoreMadeOneWayIsUsedTheOtherWayByTheManager) {
    TempDir dir;
    FakeMachine machine;
    const fs::path db = dir / "system.bin";
    {
        Database store(settings_for(db, machine));
        ASSERT_FALSE(store.is_fallback_mode());
        std::thread([&] {
            store.log_system_event("from a worker", "INFO");
            store.close();
        }).join();
    }
    {
        auto connection = raw_open(db, machine.passphrase);
        EXPECT_EQ(count_rows(*connection, TABLE_SYSTEM_LOGS), 1);
        connection->execute("INSERT INTO system_logs (error_message, log_level) VALUES ('by passphrase', 'INFO')");
        connection->commit();
        connection->close();
    }
    Database again(settings_for(db, machine));
    EXPECT_FALSE(again.is_fallback_mode());
    std::thread([&] {
        EXPECT_EQ(count_rows(again.connection(), TABLE_SYSTEM_LOGS), 2);
        again.close();
    }).join();
}

}  // namespace
