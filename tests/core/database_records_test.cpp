// The record groups of the store, on a real encrypted file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <thread>

#include "base/app_state.h"
#include "core/machine_identity.h"
#include "database_fixture.h"
#include "support/scoped_env.h"

using namespace quorvane;
using namespace quorvane::test;
namespace fs = std::filesystem;

namespace {

class Records : public ::testing::Test {
protected:
    Records() : store(settings_for(dir / "system.bin", machine, fake_key_material(&generated))) {}

    std::optional<std::string> stored_value(const std::string& table, const std::string& column,
                                            const std::string& where = "1") {
        auto row = store.connection().query_one("SELECT " + column + " FROM " + table + " WHERE " + where +
                                                " ORDER BY rowid DESC LIMIT 1");
        return row ? sql_text((*row)[0]) : std::nullopt;
    }

    TempDir dir;
    FakeMachine machine;
    int generated = 0;
    Database store;
};

nlohmann::json driver(const std::string& id, nlohmann::json extra = nlohmann::json::object()) {
    nlohmann::json d = {{"driver_id", id},
                        {"hardware_id", "PCI\\VEN_" + id},
                        {"device_name", "Device " + id},
                        {"installed_version", "1.0"},
                        {"latest_version", "2.0"},
                        {"driver_date", "01-02-2024"},
                        {"publisher", "Maker"},
                        {"update_date", "05-06-2024"}};
    d.update(extra);
    return d;
}

// --- settings

TEST_F(Records, SettingWritersReplaceKeepOrSkip) {
    store.set_setting(AppDbSettings::DOWNLOAD_PATH, "C:\\first");
    store.set_setting(AppDbSettings::DOWNLOAD_PATH, "C:\\second");
    EXPECT_EQ(store.get_setting(AppDbSettings::DOWNLOAD_PATH), "C:\\second");
    store.setonly_setting(AppDbSettings::BACKUP_PATH, "one");
    store.setonly_setting(AppDbSettings::BACKUP_PATH, "two");
    EXPECT_EQ(store.get_setting(AppDbSettings::BACKUP_PATH), "one");
    store.update_setting(AppDbSettings::LANGUAGE, "English");
    EXPECT_EQ(store.get_setting(AppDbSettings::LANGUAGE), std::nullopt);
    store.update_setting(AppDbSettings::BACKUP_PATH, 7);
    EXPECT_EQ(store.get_setting(AppDbSettings::BACKUP_PATH), "7");
    EXPECT_EQ(store.get_setting(AppDbSettings::SCHEDULE_RUN, "none"), "none");
}

TEST_F(Records, UnknownKeysAreRefusedBeforeTheStoreIsTouched) {
    for (auto write :
         {+[](Database& s) { s.set_setting("secret", "x"); }, +[](Database& s) { s.setonly_setting("secret", "x"); },
          +[](Database& s) { s.update_setting("secret", "x"); }}) {
        try {
            write(store);
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "'secret' is not a recognized settings key. ");
        }
    }
    EXPECT_EQ(count_rows(store.connection(), TABLE_SETTINGS), 0);
    EXPECT_EQ(store.get_setting("secret", "default"), "default");
    EXPECT_EQ(ALLOWED_SETTINGS_KEYS().size(), 16u);
}

TEST_F(Records, TypedReadersFollowTheirRules) {
    struct Case {
        const char* stored;
        bool as_bool;
        long long as_int;  // with default 99
    };
    const Case cases[] = {
        {"1", true, 1},      {" 1\n", true, 1},  {"0", false, 0},    {"true", false, 99},
        {"yes", false, 99},  {"2", false, 2},    {"", false, 99},    {"42", false, 42},
        {" -7 ", false, -7}, {"4.2", false, 99}, {"abc", false, 99}, {"+5", false, 5},
    };
    for (const auto& c : cases) {
        store.set_setting(AppDbSettings::LANGUAGE, c.stored);
        EXPECT_EQ(store.get_bool(AppDbSettings::LANGUAGE), c.as_bool) << "'" << c.stored << "'";
        EXPECT_EQ(store.get_int(AppDbSettings::LANGUAGE, 99), c.as_int) << "'" << c.stored << "'";
    }
    store.set_str(AppDbSettings::LANGUAGE, "");
    EXPECT_EQ(store.get_str(AppDbSettings::LANGUAGE, "default"), "");
    EXPECT_TRUE(store.get_bool(AppDbSettings::EXIT_ON_CLOSE, true));
    EXPECT_EQ(store.get_int(AppDbSettings::EXIT_ON_CLOSE, 5), 5);
    store.set_bool(AppDbSettings::EXIT_ON_CLOSE, true);
    EXPECT_EQ(store.get_setting(AppDbSettings::EXIT_ON_CLOSE), "1");

    EXPECT_EQ(store.get_clock_offset(), 0);
    store.save_clock_offset(-3);
    EXPECT_EQ(store.get_clock_offset(), -3);
    EXPECT_EQ(store.get_setting(AppDbSettings::CLOCK_OFFSET_KEY), "-3");
}

// Values that look like SQL stay values.
TEST_F(Records, ValuesAreBoundNeverSpliced) {
    const std::string hostile = "x'); DROP TABLE system_settings; --";
    store.set_setting(AppDbSettings::LANGUAGE, hostile);
    EXPECT_EQ(store.get_setting(AppDbSettings::LANGUAGE), hostile);
    store.log_system_event(hostile, "info", hostile);
    EXPECT_EQ(stored_value(TABLE_SYSTEM_LOGS, "context"), hostile);
}

// --- scans

TEST_F(Records, AnEmptyScanTableGivesNothing) {
    EXPECT_EQ(store.get_latest_scan_id(), std::nullopt);
    EXPECT_FALSE(store.get_latest_scan());
    EXPECT_FALSE(store.get_scan_data());
    EXPECT_FALSE(store.get_scan_status());
    EXPECT_FALSE(store.get_scan_payload());
    EXPECT_FALSE(store.get_scan_response());
    EXPECT_EQ(store.get_scan_stat("drivers", std::nullopt, nlohmann::json::array()), nlohmann::json::array());
}

TEST_F(Records, ScansComeBackDecodedAndTheNewestHasTheHighestId) {
    const auto first =
        store.insert_scan(R"({"drivers": [{"name": "a"}], "system": {"os": {"name": "W"}}})", "success", "[]");
    const auto second = store.insert_scan("", "failed", "not json");
    EXPECT_GT(second, first);
    EXPECT_EQ(store.get_latest_scan_id(), second);

    const auto latest = store.get_latest_scan();
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->scan_id, second);
    EXPECT_EQ(latest->scan_payload, nlohmann::json::object());
    EXPECT_EQ(latest->scan_response, nlohmann::json::object());
    EXPECT_EQ(latest->scan_status, "failed");

    const auto older = store.get_scan_data(first);
    ASSERT_TRUE(older);
    EXPECT_EQ(older->scan_response, nlohmann::json::array());
    EXPECT_EQ(store.get_scan_stat("drivers", first).size(), 1u);
    EXPECT_EQ(store.get_scan_stat("system.os.name", first), "W");
    EXPECT_EQ(store.get_scan_stat("drivers.name", first, "d"), "d");
    EXPECT_EQ(store.get_scan_stat("system.os.name.more", first, "d"), "d");
    EXPECT_EQ(store.get_scan_stat("missing.x", first, "d"), "d");
    EXPECT_FALSE(store.get_scan_data(second + 10));

    const auto null_scan = store.insert_scan("null", "success", "null");
    EXPECT_TRUE(store.get_scan_payload(null_scan)->is_null());
    EXPECT_EQ(store.get_scan_stat("drivers", null_scan, "d"), "d");
}

// A failed write gives its error and leaves no write transaction behind that
// would hold up every other connection.
TEST_F(Records, AFailedWriteRollsBackAndReleasesTheFile) {
    store.connection().exec("DROP TABLE system_scans");
    EXPECT_THROW(store.insert_scan("{}", "success", "[]"), DatabaseError);
    EXPECT_FALSE(store.connection().in_transaction());
    std::thread([&] {
        store.log_system_event("another connection writes at once");
        store.close();
    }).join();
    EXPECT_EQ(count_rows(store.connection(), TABLE_SYSTEM_LOGS), 1);
}

// TZ for the life of the object; the C library reads the zone again both ways.
class TimeZone {
public:
    explicit TimeZone(const std::string& zone) : env_({{"TZ", zone}}) { tzset(); }
    ~TimeZone() {
        env_.restore();
        tzset();
    }

private:
    ScopedEnv env_;
};

TEST_F(Records, StoreTimesShowInLocalTime) {
    const TimeZone zone("Europe/Berlin");
    EXPECT_EQ(Database::utc_to_local("2024-07-01 12:30:00"), "01-07-2024 02:30 PM");  // summer time, +2
    EXPECT_EQ(Database::utc_to_local("2024-01-15 23:05:59.123456"), "16-01-2024 12:05 AM");
    EXPECT_EQ(Database::utc_to_local("15/01/2024 10:00"), "15/01/2024 10:00");
    EXPECT_EQ(Database::utc_to_local(""), "");
    const auto id = store.insert_scan("{}", "success", "[]");
    const std::string shown = store.get_scan_data(id)->scan_date;
    EXPECT_EQ(shown.size(), std::string("dd-mm-yyyy hh:mm AM").size()) << shown;
}

// --- drivers

TEST_F(Records, UpsertReplacesTheWholeRowAndNormalisesStates) {
    store.bulk_upsert_drivers({driver("A", {{"category", "  Graphics "},
                                            {"update_status", "outdated"},
                                            {"status", "hidden"},
                                            {"device_id", "DEV-A"}})},
                              1);
    auto row = *store.get_driver("A");
    EXPECT_EQ(row["category"], "Graphics");
    EXPECT_EQ(row["status"], "hidden");
    EXPECT_EQ(row["device_id"], "DEV-A");
    EXPECT_EQ(row["last_scan_id"], 1);
    EXPECT_FALSE(row.contains("is_outdated"));

    store.connection().execute("UPDATE system_drivers SET last_checked_at = '2000-01-01 00:00:00'");
    store.connection().commit();
    store.bulk_upsert_drivers({driver("A", {{"update_status", "bogus"}, {"status", nullptr}})}, 2);
    row = *store.get_driver("A");
    EXPECT_EQ(row["category"], "");
    EXPECT_EQ(row["update_status"], "unknown");
    EXPECT_EQ(row["status"], "active");
    EXPECT_TRUE(row["device_id"].is_null());
    EXPECT_EQ(row["last_scan_id"], 2);
    EXPECT_NE(row["last_checked_at"], "2000-01-01 00:00:00");
    EXPECT_EQ(count_rows(store.connection(), TABLE_DRIVERS), 1);
}

TEST_F(Records, ABatchWithABadRowLeavesTheTableAsItWas) {
    store.bulk_upsert_drivers({driver("KEEP")}, 1);
    nlohmann::json broken = driver("C");
    broken.erase("hardware_id");
    EXPECT_THROW(store.bulk_upsert_drivers({driver("A"), driver("B"), broken, driver("D")}, 2), std::invalid_argument);
    EXPECT_EQ(count_rows(store.connection(), TABLE_DRIVERS), 1);
    EXPECT_FALSE(store.connection().in_transaction());
    store.bulk_upsert_drivers({}, 3);
    EXPECT_EQ(count_rows(store.connection(), TABLE_DRIVERS), 1);
    // Another connection sees the same (nothing of the failed batch).
    std::thread([&] {
        EXPECT_EQ(count_rows(store.connection(), TABLE_DRIVERS), 1);
        store.close();
    }).join();
}

TEST_F(Records, CountsViewsAndInstalledMarks) {
    EXPECT_EQ(store.get_driver_counts().outdated + store.get_driver_counts().upto_date, 0);
    store.bulk_upsert_drivers({driver("A", {{"update_status", "outdated"}, {"category", "Graphics"}}),
                               driver("B", {{"update_status", "upto_date"}, {"category", "Graphics"}}),
                               driver("C", {{"update_status", "outdated"}, {"category", "Audio"}}),
                               driver("D", {{"update_status", "ignored"}}),
                               driver("E", {{"status", "failed"}, {"update_status", "outdated"}}), driver("F")},
                              5);
    const auto counts = store.get_driver_counts();
    EXPECT_EQ(counts.outdated, 2);
    EXPECT_EQ(counts.upto_date, 1);
    EXPECT_EQ(counts.unknown, 1);
    EXPECT_EQ(store.get_outdated_count(" graphics "), 1);
    EXPECT_EQ(store.get_updated_count("Graphics"), 1);

    EXPECT_EQ(store.get_drivers_for_view(5).size(), 6u);
    EXPECT_TRUE(store.get_drivers_for_view(6).empty());
    const auto outdated = store.get_outdated_drivers_for_view(5);
    ASSERT_EQ(outdated.size(), 3u);
    for (const auto& view : outdated) EXPECT_TRUE(view["is_outdated"].get<bool>());

    const auto categories = store.get_driver_category_counts();
    ASSERT_EQ(categories.size(), 3u);
    EXPECT_EQ(categories[0].category, "Graphics");
    EXPECT_EQ(categories[0].count, 2);
    EXPECT_EQ(store.get_driver_category_counts(false)[0].category, "unknown");  // D, E and F
    EXPECT_EQ(store.get_driver_category_counts(false)[0].count, 3);

    store.mark_driver_as_installed("A", "Renamed A");
    const auto a = *store.get_driver("A");
    EXPECT_EQ(a["installed_version"], "2.0");
    EXPECT_EQ(a["update_status"], "upto_date");
    EXPECT_EQ(a["device_name"], "Renamed A");
    EXPECT_EQ(a["last_scan_id"], 5);
    EXPECT_EQ(a["status"], "active");
    store.mark_driver_as_installed("nobody", "x");
}

// --- logs

TEST_F(Records, LogWritersNormaliseLevelStatusAndDetails) {
    store.log_system_event("careful", "warning");
    EXPECT_EQ(stored_value(TABLE_SYSTEM_LOGS, "log_level"), "WARNING");
    store.log_system_event("plain");
    EXPECT_EQ(stored_value(TABLE_SYSTEM_LOGS, "log_level"), "INFO");
    EXPECT_EQ(stored_value(TABLE_SYSTEM_LOGS, "context"), std::nullopt);
    EXPECT_EQ(stored_value(TABLE_SYSTEM_LOGS, "is_sent"), "0");

    nlohmann::ordered_json details;
    details["device"] = "Caf\u00e9 Audio \U0001F3B5";
    details["codes"] = {1, 2};
    store.log_driver_update("DRV", "1.0", std::nullopt, "ok", details);
    EXPECT_EQ(stored_value(TABLE_UPDATE_LOGS, "status"), "failed");
    EXPECT_EQ(stored_value(TABLE_UPDATE_LOGS, "details"),
              R"({"device": "Caf\u00e9 Audio \ud83c\udfb5", "codes": [1, 2]})");
    EXPECT_EQ(stored_value(TABLE_UPDATE_LOGS, "new_version"), std::nullopt);

    store.log_system_update(99, "as text", nlohmann::json::array({"a", "b"}));
    EXPECT_EQ(stored_value(TABLE_SYS_UPD_LOGS, "details"), "as text");
    EXPECT_EQ(stored_value(TABLE_SYS_UPD_LOGS, "update_log"), R"(["a", "b"])");
    store.log_crash_event("trace");
    EXPECT_EQ(stored_value(TABLE_CRASH_LOGS, "is_sent"), "0");
}

TEST_F(Records, PendingRowsAreFetchedAndMarkedInAnyNumber) {
    EXPECT_TRUE(store.fetch_pending_logs({"id", "timestamp", "error_message"}, TABLE_CRASH_LOGS).empty());
    for (int i = 0; i < 1200; ++i) store.log_crash_event("crash " + std::to_string(i));
    auto pending = store.fetch_pending_logs({"id", "timestamp", "error_message"}, TABLE_CRASH_LOGS);
    ASSERT_EQ(pending.size(), 1200u);
    EXPECT_EQ(pending[0].names(), (std::vector<std::string>{"id", "timestamp", "error_message"}));
    store.log_crash_event("written while the report was on its way");
    store.mark_sent(TABLE_CRASH_LOGS, "id", pending);
    pending = store.fetch_pending_logs({"id", "error_message"}, TABLE_CRASH_LOGS);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(sql_text(pending[0]["error_message"]), "written while the report was on its way");

    store.mark_sent(TABLE_CRASH_LOGS, "id", {});
    store.connection().execute("DELETE FROM crash_logs");
    store.connection().commit();
    store.mark_sent(TABLE_CRASH_LOGS, "id", pending);  // ids that are gone: nothing happens
}

TEST_F(Records, OnlyTheEventTablesAndTheirColumnsAreAccepted) {
    EXPECT_THROW(store.fetch_pending_logs({"key"}, TABLE_SETTINGS), std::invalid_argument);
    EXPECT_THROW(store.fetch_pending_logs({"id", "1; DROP TABLE crash_logs"}, TABLE_CRASH_LOGS), std::invalid_argument);
    EXPECT_THROW(store.fetch_pending_logs({"log_level"}, TABLE_CRASH_LOGS), std::invalid_argument);
    store.log_system_event("x");
    const auto rows = store.fetch_pending_logs({"id", "timestamp", "log_level", "error_message"}, TABLE_SYSTEM_LOGS);
    EXPECT_THROW(store.mark_sent("system_logs; --", "id", rows), std::invalid_argument);
    EXPECT_THROW(store.mark_sent(TABLE_SYSTEM_LOGS, "id = id OR 1", rows), std::invalid_argument);
    EXPECT_EQ(store.fetch_pending_logs({"id"}, TABLE_SYSTEM_LOGS).size(), 1u);
}

// --- machine keys

TEST_F(Records, KeyRowsReadBackAsStoredAndMissingRowsAreNotErrors) {
    auto keys = store.load_keys();
    EXPECT_TRUE(keys.read_ok);
    EXPECT_FALSE(keys.public_key || keys.private_key);
    EXPECT_TRUE(store.read_public_key_pem().missing());
    EXPECT_TRUE(store.read_key_id().missing());
    {
        LogCapture logs;
        EXPECT_EQ(store.fetch_decrypted_private_key(), nullptr);
        EXPECT_TRUE(logged(logs, "error", "Private key not found in database.")) << logs.text();
    }

    const std::string binary("pub\0\xff", 5);
    ASSERT_TRUE(store.save_keys(binary, "protected-private-1"));
    ASSERT_TRUE(store.save_key_id("  machine-7  "));
    EXPECT_EQ(store.fetch_public_key_pem(), binary);
    EXPECT_EQ(store.fetch_key_id(), "  machine-7  ");
    EXPECT_NE(store.fetch_decrypted_private_key(), nullptr);
    EXPECT_EQ(stored_value(TABLE_SECURITY_KEYS, "typeof(key_data)", "key_name = 'X-Key-ID'"), "blob");

    ASSERT_TRUE(store.save_keys("pub-2", "garbage"));
    keys = store.load_keys();
    EXPECT_EQ(keys.public_key, "pub-2");
    EXPECT_EQ(keys.private_key, "garbage");
    EXPECT_EQ(store.fetch_key_id(), "  machine-7  ");
    for (int i = 0; i < 2; ++i) {
        LogCapture logs;
        EXPECT_EQ(store.fetch_decrypted_private_key(), nullptr);
        EXPECT_TRUE(logged(logs, "error", "Failed to decrypt and load private key: blob does not unprotect"));
    }

    ASSERT_TRUE(store.save_key_id(" \t"));
    EXPECT_TRUE(store.read_key_id().missing());
}

TEST_F(Records, AnUnreadableKeyTableIsAnErrorNotAMissingKey) {
    store.connection().exec("DROP TABLE security_keys");
    LogCapture logs;
    EXPECT_FALSE(store.load_keys().read_ok);
    EXPECT_FALSE(store.read_public_key_pem().read_ok);
    EXPECT_FALSE(store.read_key_id().read_ok);
    EXPECT_EQ(store.fetch_key_id(), std::nullopt);
    EXPECT_FALSE(store.read_key_id().missing());
    EXPECT_FALSE(store.save_keys("a", "b"));
    EXPECT_TRUE(logged(logs, "error", "Failed to load security keys from DB: no such table")) << logs.text();
    EXPECT_TRUE(logged(logs, "error", "Failed to save security keys to DB:")) << logs.text();
}

// --- first run

class FirstRun : public Records {
protected:
    void SetUp() override {
        env.set("HOME", dir.path().string());
        env.set("USERPROFILE", std::nullopt);
    }
    ScopedEnv env;
    fs::path product_folder() const { return dir / "AppData" / "Roaming" / "Halvenstrand" / "Quorvane"; }
};

TEST_F(FirstRun, SeedsDefaultsMakesFoldersAndAKeyPairOnce) {
    CreateInitialSettings(store);
    EXPECT_TRUE(fs::is_directory(product_folder() / "Download"));
    EXPECT_TRUE(fs::is_directory(product_folder() / "Backup"));
    EXPECT_EQ(store.get_setting(AppDbSettings::DOWNLOAD_PATH), (product_folder() / "Download").string());
    EXPECT_EQ(store.get_setting(AppDbSettings::DEFAULT_BACKUP_PATH), (product_folder() / "Backup").string());
    for (const auto& [key, value] :
         std::vector<std::pair<std::string, std::string>>{{AppDbSettings::UPDATED_DRIVER_COUNT, "0"},
                                                          {AppDbSettings::OLD_DRIVER_COUNT, "0"},
                                                          {AppDbSettings::RESTORE_POINT_CREATION, "1"},
                                                          {AppDbSettings::FIRST_RUN, "1"},
                                                          {AppDbSettings::SEND_TELEMETRY, "0"}})
        EXPECT_EQ(store.get_setting(key), value) << key;
    EXPECT_EQ(store.get_setting(AppDbSettings::AUTO_SCAN_LAUNCH), std::nullopt);
    EXPECT_EQ(generated, 1);
    EXPECT_EQ(store.load_keys().public_key, "public-pem-1");
    EXPECT_EQ(store.load_keys().private_key, "protected-private-1");

    store.set_setting(AppDbSettings::DOWNLOAD_PATH, "D:\\mine");
    change_run_info(store);
    CreateInitialSettings(store);
    EXPECT_EQ(store.get_setting(AppDbSettings::DOWNLOAD_PATH), "D:\\mine");
    EXPECT_EQ(store.get_setting(AppDbSettings::FIRST_RUN), "0");
    EXPECT_EQ(generated, 1);
}

TEST_F(FirstRun, AMissingPrivateKeyRowGivesANewPair) {
    CreateInitialSettings(store);
    store.connection().execute("DELETE FROM security_keys WHERE key_name = 'private_key'");
    store.connection().commit();
    CreateInitialSettings(store);
    EXPECT_EQ(generated, 2);
    EXPECT_EQ(store.load_keys().public_key, "public-pem-2");
    EXPECT_EQ(store.load_keys().private_key, "protected-private-2");
}

TEST_F(FirstRun, AKeyTableThatCannotBeReadIsNotReplaced) {
    store.connection().exec("DROP TABLE security_keys");
    LogCapture logs;
    CreateInitialSettings(store);
    EXPECT_EQ(generated, 0);
    EXPECT_TRUE(logged(logs, "error", "Silent key generation and storage failed:")) << logs.text();
    EXPECT_EQ(store.get_setting(AppDbSettings::FIRST_RUN), "1");
}

// A store in memory works for the session: keys and the machine id made now
// are seen by every thread, and nothing of them reaches the file.
TEST_F(FirstRun, AFallbackStoreKeepsItsKeysForTheSessionOnly) {
    FakeMachine other = machine;
    other.passphrase = std::string(64, '9');
    int made = 0;
    {
        Database fallback(settings_for(dir / "system.bin", other, fake_key_material(&made)));
        ASSERT_TRUE(fallback.is_fallback_mode());
        CreateInitialSettings(fallback);
        EXPECT_EQ(made, 1);
        std::thread([&] {
            EXPECT_EQ(fallback.fetch_public_key_pem(), "public-pem-1");
            EXPECT_TRUE(fallback.save_key_id("machine-session"));
            fallback.close();
        }).join();
        EXPECT_EQ(fallback.fetch_key_id(), "machine-session");
        // Closing this thread's connection does not end the session's store.
        fallback.close();
        EXPECT_EQ(fallback.fetch_key_id(), "machine-session");
    }
    Database later(settings_for(dir / "system.bin", other, fake_key_material(&made)));
    ASSERT_TRUE(later.is_fallback_mode());
    EXPECT_TRUE(later.read_key_id().missing());
}

}  // namespace

namespace {

// The store with the machine's own passphrase and key functions.
TEST(MachineStore, IsKeyedWithTheMachinePassphraseAndKeepsAWorkingKeyPair) {
    TempDir dir;
    const ScopedEnv env({{"HOME", dir.path().string()}, {"XDG_CONFIG_HOME", (dir / "config").string()}});
    StoreSettings settings;
    settings.db_path = dir / "data" / "system.bin";
    Database store(std::move(settings));
    ASSERT_FALSE(store.is_fallback_mode());
    CreateInitialSettings(store);

    const auto keys = store.load_keys();
    ASSERT_TRUE(keys.public_key && keys.private_key);
    EXPECT_EQ(keys.public_key->rfind("-----BEGIN PUBLIC KEY-----", 0), 0u);
    EXPECT_EQ(keys.private_key->find("PRIVATE KEY"), std::string::npos) << "the private key is kept protected";
    const PrivateKey key = store.fetch_decrypted_private_key();
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(public_key_pem(key.get()), *keys.public_key);

    // The backend client reaches the same rows through its store interface.
    ClientStore& client_store = store;
    EXPECT_EQ(client_store.fetch_public_key_pem(), keys.public_key);
    EXPECT_NE(client_store.fetch_decrypted_private_key(), nullptr);

    // Keyed as the key pragma with the double-quoted passphrase keys it.
    auto raw = raw_open(dir / "data" / "system.bin", "");
    raw->exec("PRAGMA key = \"" + RAW_UUID() + "\";");
    EXPECT_EQ(count_rows(*raw, TABLE_SECURITY_KEYS), 2);
}

}  // namespace
