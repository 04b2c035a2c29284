// How a store file is found at construction: used, re-provisioned, recovered
// or left alone while the run works in memory.

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <sys/stat.h>

#include <functional>
#include <thread>

#include "base/app_state.h"
#include "database_fixture.h"

using namespace quorvane;
using namespace quorvane::test;
namespace fs = std::filesystem;

namespace {

const std::vector<std::string> FULL_SCHEMA = {
    "crash_logs",
    "driver_update_logs",
    "idx_crash_logs_is_sent",
    "idx_driver_category",
    "idx_driver_last_scan",
    "idx_driver_update_status",
    "idx_system_logs_is_sent",
    "idx_system_upd_logs_scan_id",
    "idx_update_logs_driver_id",
    "security_keys",
    "sqlite_autoindex_security_keys_1",
    "sqlite_autoindex_system_drivers_1",
    "sqlite_autoindex_system_settings_1",
    "sqlite_sequence",
    "system_drivers",
    "system_logs",
    "system_scans",
    "system_settings",
    "system_update_logs",
};

class StoreBootstrap : public ::testing::Test {
protected:
    fs::path db() const { return dir / "system.bin"; }
    fs::path snapshot() const { return dir / "system.fingerprint.json"; }

    // A store with one event row, closed (so its log is checkpointed).
    void make_store_with_a_row() {
        Database store(settings_for(db(), machine));
        store.log_system_event("kept", "INFO");
    }

    TempDir dir;
    FakeMachine machine;
    LogCapture logs;
};

TEST_F(StoreBootstrap, FirstStartMakesAnEncryptedStoreInWalModeWithTheFullSchemaAndItsSnapshot) {
    {
        Database store(settings_for(db(), machine));
        EXPECT_FALSE(store.is_fallback_mode());
        auto mode = store.connection().query_one("PRAGMA journal_mode");
        EXPECT_EQ(sql_text((*mode)[0]), "wal");
        EXPECT_EQ(schema_names(store.connection()), FULL_SCHEMA);
        for (const auto& table : {TABLE_SETTINGS, TABLE_SCANS, TABLE_SYS_UPD_LOGS, TABLE_DRIVERS, TABLE_UPDATE_LOGS,
                                  TABLE_SYSTEM_LOGS, TABLE_CRASH_LOGS, TABLE_SECURITY_KEYS})
            EXPECT_EQ(count_rows(store.connection(), table), 0) << table;
        store.log_system_event("first", "INFO");
    }
    // The new store's snapshot holds the hardware its key came from.
    ASSERT_TRUE(fs::exists(snapshot()));
    EXPECT_EQ(nlohmann::json::parse(read_file(snapshot())),
              FingerprintSnapshot(snapshot(), machine.identity()).current_components());
    EXPECT_NE(read_file(db()).substr(0, 15), "SQLite format 3");
    EXPECT_FALSE((logs.text().find("Key mismatch") != std::string::npos));

    // The passphrase opens it, nothing else does; a second construction changes nothing.
    EXPECT_THROW(raw_open(db(), "")->query("SELECT count(*) FROM sqlite_master"), DatabaseError);
    Database again(settings_for(db(), machine));
    EXPECT_FALSE(again.is_fallback_mode());
    EXPECT_EQ(schema_names(again.connection()), FULL_SCHEMA);
    EXPECT_EQ(count_rows(again.connection(), TABLE_SYSTEM_LOGS), 1);
    EXPECT_TRUE(logs.text().empty()) << logs.text();
}

enum class Outcome { anomaly, reprovisioned };

struct KeyMismatchCase {
    const char* name;
    bool snapshot;                             // a snapshot of the old machine is on file
    std::function<void(FakeMachine&)> change;  // what changed beside the passphrase
    const char* snapshot_text;                 // replaces the snapshot's content when set
    Outcome outcome;
};

void PrintTo(const KeyMismatchCase& c, std::ostream* os) { *os << c.name; }

class KeyMismatch : public StoreBootstrap, public ::testing::WithParamInterface<KeyMismatchCase> {};

TEST_P(KeyMismatch, IsClassifiedFromTheSnapshot) {
    const auto& c = GetParam();
    make_store_with_a_row();
    if (!c.snapshot) fs::remove(snapshot());
    if (c.snapshot_text) write_file(snapshot(), c.snapshot_text);
    const std::string old_store = read_file(db());
    const std::string old_snapshot = fs::exists(snapshot()) ? read_file(snapshot()) : "";

    machine.passphrase = std::string(64, 'e');
    if (c.change) c.change(machine);
    Database store(settings_for(db(), machine));

    if (c.outcome == Outcome::anomaly) {
        EXPECT_TRUE(store.is_fallback_mode());
        EXPECT_EQ(read_file(db()), old_store) << "the store file must stay as it was";
        EXPECT_FALSE(fs::exists(dir / "system.reprovisioned.bak"));
        EXPECT_EQ(fs::exists(snapshot()) ? read_file(snapshot()) : "", old_snapshot);
        EXPECT_TRUE(logged(logs, "critical", "")) << logs.text();
        EXPECT_TRUE(logged(logs, "warning", "cannot be used")) << logs.text();
        // The constructing thread still has a working (throw-away) store.
        store.log_system_event("in memory", "INFO");
        EXPECT_EQ(count_rows(store.connection(), TABLE_SYSTEM_LOGS), 1);
    } else {
        EXPECT_FALSE(store.is_fallback_mode());
        EXPECT_EQ(read_file(dir / "system.reprovisioned.bak"), old_store);
        EXPECT_EQ(count_rows(store.connection(), TABLE_SYSTEM_LOGS), 0);
        EXPECT_EQ(schema_names(store.connection()), FULL_SCHEMA);
        const auto saved = nlohmann::json::parse(read_file(snapshot()));
        EXPECT_EQ(saved, FingerprintSnapshot(snapshot(), machine.identity()).current_components());
        EXPECT_TRUE(logged(logs, "warning", "Pre-reprovisioning DB backed up to")) << logs.text();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyMismatch,
    ::testing::Values(KeyMismatchCase{"NoSnapshot", false, nullptr, nullptr, Outcome::anomaly},
                      KeyMismatchCase{"SameHardware", true, nullptr, nullptr, Outcome::anomaly},
                      KeyMismatchCase{"OnlyCpuChanged", true, [](FakeMachine& m) { m.cpu_id = "OTHER"; }, nullptr,
                                      Outcome::anomaly},
                      KeyMismatchCase{"DeviceIdAndCpuChanged", true,
                                      [](FakeMachine& m) {
                                          m.device_id = "{other}";
                                          m.cpu_id = "OTHER";
                                      },
                                      nullptr, Outcome::anomaly},
                      KeyMismatchCase{"MachineGuidChanged", true, [](FakeMachine& m) { m.machine_guid = "new-guid"; },
                                      nullptr, Outcome::reprovisioned},
                      KeyMismatchCase{"SystemUuidChanged", true, [](FakeMachine& m) { m.system_uuid = "new-uuid"; },
                                      nullptr, Outcome::reprovisioned},
                      KeyMismatchCase{"EverythingChanged", true,
                                      [](FakeMachine& m) {
                                          m.machine_guid = "g";
                                          m.system_uuid = "s";
                                          m.device_id = "w";
                                          m.cpu_id = "c";
                                      },
                                      nullptr, Outcome::reprovisioned},
                      // An identifier that now reads empty is unknown, not changed.
                      KeyMismatchCase{"SystemUuidNowUnreadable", true, [](FakeMachine& m) { m.system_uuid.clear(); },
                                      nullptr, Outcome::anomaly},
                      KeyMismatchCase{"AllIdentifiersUnreadable", true,
                                      [](FakeMachine& m) {
                                          m.machine_guid.clear();
                                          m.system_uuid.clear();
                                          m.device_id.clear();
                                          m.cpu_id.clear();
                                      },
                                      nullptr, Outcome::anomaly},
                      KeyMismatchCase{"SnapshotIsAnEmptyObject", false, [](FakeMachine& m) { m.machine_guid = "new"; },
                                      "{}", Outcome::anomaly},
                      KeyMismatchCase{"SnapshotIsNoJson", false, [](FakeMachine& m) { m.machine_guid = "new"; },
                                      "{not json", Outcome::anomaly},
                      KeyMismatchCase{"SnapshotIsAList", false, [](FakeMachine& m) { m.machine_guid = "new"; },
                                      "[1, 2]", Outcome::anomaly}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(StoreBootstrap, AnEmptySnapshotObjectLogsThatTheHardwareIsUnchanged) {
    make_store_with_a_row();
    write_file(snapshot(), "{}");
    machine.passphrase = std::string(64, 'e');
    Database store(settings_for(db(), machine));
    EXPECT_TRUE(logged(logs, "error",
                       "Database authentication failed but hardware fingerprint is unchanged - NOT treating as "
                       "re-provisioning: Database authentication failed."))
        << logs.text();
}

TEST_F(StoreBootstrap, SnapshotIsOneLineOfDigestsInFixedOrder) {
    FingerprintSnapshot snap(snapshot(), machine.identity());
    machine.device_id.clear();
    snap.save(snap.current_components());
    const std::string text = read_file(snapshot());
    const std::string mid = FingerprintSnapshot::_hash(machine.machine_guid);
    EXPECT_EQ(text, "{\"mid\": \"" + mid + "\", \"sid\": \"" + FingerprintSnapshot::_hash(machine.system_uuid) +
                        "\", \"wid\": \"\", \"cid\": \"" + FingerprintSnapshot::_hash(machine.cpu_id) + "\"}");
    EXPECT_EQ(mid.size(), 64u);
    EXPECT_EQ(text.find(machine.machine_guid), std::string::npos);
}

TEST_F(StoreBootstrap, DamagedPagesAreBackedUpAndReplacedByANewStore) {
    {
        Database store(settings_for(db(), machine));
        for (int i = 0; i < 300; ++i) store.log_system_event(std::string(200, 'x'), "INFO");
    }
    std::string content = read_file(db());
    ASSERT_GT(content.size(), 8192u);
    for (std::size_t i = content.size() - 3000; i < content.size() - 2000; ++i) content[i] ^= 0x5a;
    write_file(db(), content);
    write_file(dir / "system.corrupt.bak", "an older backup");

    {
        Database store(settings_for(db(), machine));
        EXPECT_FALSE(store.is_fallback_mode());
        EXPECT_EQ(read_file(dir / "system.corrupt.bak"), content);
        EXPECT_EQ(schema_names(store.connection()), FULL_SCHEMA);
        EXPECT_EQ(count_rows(store.connection(), TABLE_SYSTEM_LOGS), 0);
        EXPECT_TRUE(fs::exists(snapshot()));
        EXPECT_TRUE(logged(logs, "warning", "Corrupt database backed up to")) << logs.text();
    }
    // Now that a snapshot exists, a later key mismatch on new hardware is classified.
    machine.passphrase = std::string(64, 'f');
    machine.machine_guid = "replaced-board";
    Database later(settings_for(db(), machine));
    EXPECT_FALSE(later.is_fallback_mode());
    EXPECT_TRUE(fs::exists(dir / "system.reprovisioned.bak"));
}

struct BadFileCase {
    const char* name;
    std::function<void(const fs::path& db, const std::string& real_store)> make;
    bool fallback;
    bool file_untouched;
    const char* warning = nullptr;  // a warning line that must hold this
};

void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

class BadStoreFile : public StoreBootstrap, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadStoreFile, EndsInALoggedOutcomeAndNeverDeletesAFileItCouldNotJudge) {
    make_store_with_a_row();
    const std::string real = read_file(db());
    fs::remove(db());
    GetParam().make(db(), real);
    const bool is_folder = fs::is_directory(db());
    const std::string before = is_folder ? "" : read_file(db());

    Database store(settings_for(db(), machine));
    EXPECT_EQ(store.is_fallback_mode(), GetParam().fallback) << logs.text();
    if (GetParam().file_untouched) {
        EXPECT_EQ(fs::is_directory(db()), is_folder);
        if (!is_folder) {
            EXPECT_EQ(read_file(db()), before);
        }
        EXPECT_FALSE(fs::exists(dir / "system.corrupt.bak"));
    }
    if (GetParam().warning) {
        EXPECT_TRUE(logged(logs, "warning", GetParam().warning)) << logs.text();
    }
    if (GetParam().fallback) {
        EXPECT_TRUE(logged(logs, "critical", "")) << logs.text();
        EXPECT_TRUE(logged(logs, "warning", "cannot be used")) << logs.text();
    }
    store.set_setting(AppDbSettings::LANGUAGE, "English");
    EXPECT_EQ(store.get_setting(AppDbSettings::LANGUAGE), "English");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadStoreFile,
    ::testing::Values(
        // Whatever emptied it, the settings and the machine's key start anew: the log says so.
        BadFileCase{"EmptyFileBecomesANewStore", [](const fs::path& db, const std::string&) { write_file(db, ""); },
                    false, false, "is empty"},
        BadFileCase{"RandomBytes",
                    [](const fs::path& db, const std::string&) {
                        std::string bytes(40960, '\0');
                        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919) % 251);
                        write_file(db, bytes);
                    },
                    true, true},
        BadFileCase{"TruncatedStore",
                    [](const fs::path& db, const std::string& real) { write_file(db, real.substr(0, 3000)); }, true,
                    true},
        BadFileCase{"PlainUnencryptedDatabase",
                    [](const fs::path& db, const std::string&) {
                        auto plain = raw_open(db, "");
                        plain->exec("CREATE TABLE t (x); INSERT INTO t VALUES (1);");
                    },
                    true, true},
        BadFileCase{"AFolderInItsPlace", [](const fs::path& db, const std::string&) { fs::create_directory(db); }, true,
                    true}),
    [](const auto& param) { return std::string(param.param.name); });

// Another connection holds the file exclusively: busy is no damage.
TEST_F(StoreBootstrap, ALockedStoreIsLeftAloneAndTheRunGoesToMemory) {
    make_store_with_a_row();
    auto holder = raw_open(db(), machine.passphrase);
    holder->exec(
        "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; INSERT INTO system_logs (log_level, error_message) VALUES ('INFO', 'held');");
    const std::string before = read_file(db());

    Database store(settings_for(db(), machine));
    EXPECT_TRUE(store.is_fallback_mode());
    EXPECT_EQ(read_file(db()), before);
    EXPECT_FALSE(fs::exists(dir / "system.corrupt.bak"));
    EXPECT_TRUE(logged(logs, "critical", "Database bootstrap failed completely")) << logs.text();

    holder->exec("ROLLBACK");
    holder.reset();
    Database later(settings_for(db(), machine));
    EXPECT_FALSE(later.is_fallback_mode());
    EXPECT_EQ(count_rows(later.connection(), TABLE_SYSTEM_LOGS), 1);
}

// The write-ahead log goes with the store into the backup, so the copy holds
// every committed row and the new store starts without the old log.
TEST_F(StoreBootstrap, ReprovisioningTakesTheWriteAheadLogIntoTheBackup) {
    FingerprintSnapshot(snapshot(), machine.identity())
        .save(FingerprintSnapshot(snapshot(), machine.identity()).current_components());
    const std::string old_key = machine.passphrase;
    Database first(settings_for(db(), machine));
    first.log_system_event("only in the log", "INFO");
    // A second, open connection keeps SQLite from folding the log back on close.
    auto reader = raw_open(db(), old_key);
    reader->query("SELECT count(*) FROM system_logs");
    ASSERT_TRUE(fs::exists(dir / "system.bin-wal"));
    first.close();

    machine.passphrase = std::string(64, 'a');
    machine.machine_guid = "new-board";
    std::thread([&] {
        Database store(settings_for(db(), machine));
        EXPECT_FALSE(store.is_fallback_mode());
        EXPECT_EQ(count_rows(store.connection(), TABLE_SYSTEM_LOGS), 0);
    }).join();
    reader.reset();

    ASSERT_TRUE(fs::exists(dir / "system.reprovisioned.bak-wal"));
    auto backup = raw_open(dir / "system.reprovisioned.bak", old_key);
    EXPECT_EQ(count_rows(*backup, TABLE_SYSTEM_LOGS), 1);
    EXPECT_EQ(sql_text(backup->query_one("PRAGMA integrity_check")->operator[](0)), "ok");
}

// A store copied back beside the log of another store file; returns the log.
std::string plant_foreign_log(const fs::path& db) {
    TempDir other;
    auto writer = raw_open(other / "system.bin", std::string(64, 'c'));
    writer->exec("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE t (x);");
    writer->exec("INSERT INTO t VALUES (randomblob(5000));");
    fs::copy_file(other / "system.bin-wal", db.string() + "-wal");
    writer.reset();
    return read_file(db.string() + "-wal");
}

// The store alone is proven before anything is written; it passes, so the
// foreign log goes aside into a backup and the store is used with its rows.
TEST_F(StoreBootstrap, AForeignLogGoesAsideWhenTheStoreAloneIsSound) {
    make_store_with_a_row();
    const std::string log_bytes = plant_foreign_log(db());
    const fs::path set_aside = dir / "system.mismatched-log.bak";
    {
        Database store(settings_for(db(), machine));
        EXPECT_FALSE(store.is_fallback_mode()) << logs.text();
        EXPECT_EQ(count_rows(store.connection(), TABLE_SYSTEM_LOGS), 1);
        EXPECT_TRUE(logged(logs, "warning", set_aside.string())) << logs.text();
    }
    EXPECT_TRUE(read_file(set_aside) == log_bytes) << "the foreign log was not kept as it was";
    EXPECT_FALSE(fs::exists(dir / "system.corrupt.bak"));

    LogCapture later_logs;
    Database later(settings_for(db(), machine));
    EXPECT_FALSE(later.is_fallback_mode());
    EXPECT_EQ(count_rows(later.connection(), TABLE_SYSTEM_LOGS), 1);
    EXPECT_TRUE(later_logs.text().empty()) << later_logs.text();
}

// A store the key does not open alone either: neither the store nor the log
// may change, and the log stays where it was.
TEST_F(StoreBootstrap, AForeignLogStaysBesideAStoreTheKeyDoesNotOpen) {
    make_store_with_a_row();
    const std::string store_bytes = read_file(db());
    const std::string log_bytes = plant_foreign_log(db());
    machine.passphrase = std::string(64, 'd');
    {
        Database store(settings_for(db(), machine));
        EXPECT_TRUE(store.is_fallback_mode()) << logs.text();
    }
    EXPECT_TRUE(read_file(db()) == store_bytes) << "the store was written to";
    EXPECT_TRUE(read_file(dir / "system.bin-wal") == log_bytes) << "the log was changed";
    EXPECT_FALSE(fs::exists(dir / "system.mismatched-log.bak"));
}

mode_t mode_of(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// Another account on the machine can read what it can reach; the key comes
// from facts it can read too.
TEST_F(StoreBootstrap, TheDataFolderAndEveryStoreFileAreOwnerOnly) {
    const mode_t old_mask = ::umask(022);
    const fs::path data = dir / "Roaming" / "Quorvane";
    const fs::path store_path = data / "system.bin";
    {
        Database store(settings_for(store_path, machine));
        store.log_system_event("a row", "INFO");
        auto reader = raw_open(store_path, machine.passphrase);  // keeps the log and index open
        reader->query("SELECT count(*) FROM system_logs");
        EXPECT_EQ(mode_of(data), 0700u);
        for (const char* name : {"system.bin", "system.bin-wal", "system.bin-shm"})
            EXPECT_EQ(mode_of(data / name), 0600u) << name;
    }
    // Wider modes an older run left are narrowed, and what the store writes
    // later (snapshot, backups) is owner-only as well.
    fs::permissions(data, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(store_path,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    write_file(data / "system.reprovisioned.bak", "an older backup");
    FingerprintSnapshot(data / "system.fingerprint.json", machine.identity())
        .save(FingerprintSnapshot(data / "system.fingerprint.json", machine.identity()).current_components());
    machine.passphrase = std::string(64, 'b');
    machine.machine_guid = "new-board";
    {
        Database store(settings_for(store_path, machine));
        EXPECT_FALSE(store.is_fallback_mode()) << logs.text();
    }
    ::umask(old_mask);
    EXPECT_EQ(mode_of(data), 0700u);
    for (const char* name : {"system.bin", "system.reprovisioned.bak", "system.fingerprint.json"})
        EXPECT_EQ(mode_of(data / name), 0600u) << name;
}

// Narrowing takes away what others may do and never gives the owner more: a
// store or a folder its owner made read-only stays read-only.
TEST_F(StoreBootstrap, NarrowingModesOnlyTakesAwayWhatOthersMayDo) {
    struct Case {
        const char* name;
        mode_t folder, file, folder_after, file_after;
    };
    for (const Case c : {Case{"wide", 0755, 0644, 0700, 0600}, Case{"read-only store", 0700, 0444, 0700, 0400},
                         Case{"read-only folder", 0555, 0600, 0500, 0600}}) {
        SCOPED_TRACE(c.name);
        const fs::path data = dir / c.name;
        const fs::path store_path = data / "system.bin";
        {
            Database store(settings_for(store_path, machine));
            store.log_system_event("kept", "INFO");
        }
        const std::string before = read_file(store_path);
        ::chmod(store_path.c_str(), c.file);
        ::chmod(data.c_str(), c.folder);
        {
            Database store(settings_for(store_path, machine));
            // Root writes through any mode; anyone else finds the store read-only.
            if (::geteuid() != 0 && c.file_after != 0600) {
                EXPECT_TRUE(store.is_fallback_mode());
            }
        }
        EXPECT_EQ(mode_of(data), c.folder_after);
        EXPECT_EQ(mode_of(store_path), c.file_after);
        if (::geteuid() != 0 && c.file_after != 0600) {
            EXPECT_EQ(read_file(store_path), before);
        }
        ::chmod(data.c_str(), 0700);
    }
}

// Without an application-data folder there is no store, not one in whatever
// the working folder is.
TEST_F(StoreBootstrap, ARelativeStorePathIsRefusedAndNothingIsCreated) {
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    {
        Database store(settings_for("system.bin", machine));
        EXPECT_TRUE(store.is_fallback_mode());
        store.log_system_event("kept in memory", "INFO");
    }
    fs::current_path(before);
    EXPECT_TRUE(fs::is_empty(dir.path()));
    EXPECT_TRUE(logged(logs, "critical", "No application-data folder")) << logs.text();
}

// A store made before snapshots were kept gets one once its key is proven, so
// a real change of hardware later re-provisions instead of locking it away.
TEST_F(StoreBootstrap, AProvenStoreWithoutASnapshotGetsOneAndALaterNewBoardIsRecognised) {
    make_store_with_a_row();
    fs::remove(snapshot());
    {
        Database again(settings_for(db(), machine));
        EXPECT_FALSE(again.is_fallback_mode());
    }
    ASSERT_TRUE(fs::exists(snapshot()));
    machine.passphrase = std::string(64, 'd');
    machine.machine_guid = "new-board";
    Database later(settings_for(db(), machine));
    EXPECT_FALSE(later.is_fallback_mode()) << logs.text();
    EXPECT_TRUE(fs::exists(dir / "system.reprovisioned.bak"));
}

}  // namespace
