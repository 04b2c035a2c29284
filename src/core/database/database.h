#pragma once
// The encrypted store that every part of the program holds: the connection
// manager plus the record groups for settings, scans, drivers, logs and the
// machine keys. Store errors of the record operations reach the caller as
// exceptions (DatabaseError, ConnectionPoolExhausted, std::invalid_argument),
// except the key records, which log and return their failure result.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/client_store.h"
#include "core/database/connection_manager.h"

namespace quorvane {

inline const std::string TABLE_SETTINGS = "system_settings";
inline const std::string TABLE_SCANS = "system_scans";
inline const std::string TABLE_SYS_UPD_LOGS = "system_update_logs";
inline const std::string TABLE_DRIVERS = "system_drivers";
inline const std::string TABLE_UPDATE_LOGS = "driver_update_logs";
inline const std::string TABLE_SYSTEM_LOGS = "system_logs";
inline const std::string TABLE_CRASH_LOGS = "crash_logs";
inline const std::string TABLE_SECURITY_KEYS = "security_keys";

inline const std::set<std::string> VALID_UPDATE_STATUS{"outdated", "upto_date", "unknown", "ignored"};
inline const std::set<std::string> VALID_DRIVER_STATUS{"active", "failed", "hidden", "ignored", "uninstalled"};
inline const std::set<std::string> VALID_DRIVER_UPD_STATUS{"success", "failed"};

// Every key of AppDbSettings.
const std::set<std::string>& ALLOWED_SETTINGS_KEYS();

// One stored scan, decoded.
struct ScanRecord {
    std::int64_t scan_id = 0;
    nlohmann::json scan_payload;
    nlohmann::json scan_response;
    std::string scan_status;
    std::string scan_date;  // local time, "%d-%m-%Y %I:%M %p"
};

struct DriverCounts {
    int outdated = 0;
    int upto_date = 0;
    int unknown = 0;
};

struct CategoryCount {
    std::string category;
    int count = 0;
};

// A details or update-log value: text is stored as it is, a JSON object or
// list as JSON text, nothing as NULL.
class LogValue {
public:
    LogValue() = default;
    LogValue(std::nullptr_t) {}
    LogValue(std::string text) : value_(std::move(text)) {}
    LogValue(const char* text) : value_(std::string(text)) {}
    LogValue(const nlohmann::ordered_json& json);
    LogValue(const nlohmann::json& json);
    const SqlValue& value() const { return value_; }

private:
    SqlValue value_ = nullptr;
};

// A key row as read: `read_ok` false means the store could not be read, which
// is never the same as a missing row.
struct KeyPairRead {
    bool read_ok = false;
    std::optional<std::string> public_key;
    std::optional<std::string> private_key;
};

class Database : public ConnectionManager, public ClientStore {
public:
    explicit Database(StoreSettings settings = {}) : ConnectionManager(std::move(settings)) {}
    // Closes the calling thread's connection (one name for both bases).
    void close() override { ConnectionManager::close(); }

    // --- record helpers
    std::optional<Row> _fetch_one(std::string_view query, const std::vector<SqlValue>& params = {});
    static nlohmann::json _safe_json_load(const std::optional<std::string>& value,
                                          const nlohmann::json& fallback = nullptr);
    // Store time (UTC "YYYY-MM-DD HH:MM:SS", optional fraction) as local text;
    // any other text comes back unchanged.
    static std::string utc_to_local(const std::string& value, const std::string& format = "%d-%m-%Y %I:%M %p");

    // --- settings
    static void _check_known_key(const std::string& key);
    void set_setting(const std::string& key, std::string_view value);
    void set_setting(const std::string& key, long long value);
    void setonly_setting(const std::string& key, std::string_view value);
    void setonly_setting(const std::string& key, long long value);
    void update_setting(const std::string& key, std::string_view value);
    void update_setting(const std::string& key, long long value);
    std::optional<std::string> get_setting(const std::string& key, std::optional<std::string> fallback = std::nullopt);
    void set_bool(const std::string& key, bool value);
    void setonly_bool(const std::string& key, bool value);
    bool get_bool(const std::string& key, bool fallback = false);
    void set_int(const std::string& key, long long value);
    long long get_int(const std::string& key, long long fallback = 0);
    void set_str(const std::string& key, std::string_view value);
    std::string get_str(const std::string& key, const std::string& fallback = "");
    long long get_clock_offset() override;
    void save_clock_offset(long long seconds) override;

    // --- scans
    std::optional<Row> _get_scan_row(std::optional<std::int64_t> scan_id = std::nullopt);
    std::int64_t insert_scan(const std::string& payload, const std::string& status, const std::string& response);
    std::optional<ScanRecord> get_latest_scan();
    std::optional<std::int64_t> get_latest_scan_id();
    // The newest scan older than `scan_id`.
    std::optional<std::int64_t> get_latest_scan_id_before(std::int64_t scan_id);
    std::optional<ScanRecord> get_scan_data(std::optional<std::int64_t> scan_id = std::nullopt);
    nlohmann::json get_scan_stat(const std::string& field, std::optional<std::int64_t> scan_id = std::nullopt,
                                 const nlohmann::json& fallback = nullptr);
    std::optional<std::string> get_scan_status(std::optional<std::int64_t> scan_id = std::nullopt);
    std::optional<nlohmann::json> get_scan_payload(std::optional<std::int64_t> scan_id = std::nullopt);
    std::optional<nlohmann::json> get_scan_response(std::optional<std::int64_t> scan_id = std::nullopt);

    // --- drivers
    DriverCounts get_driver_counts(const std::optional<std::string>& category = std::nullopt);
    int get_outdated_count(const std::optional<std::string>& category = std::nullopt);
    int get_updated_count(const std::optional<std::string>& category = std::nullopt);
    // Inserts or replaces one row without committing. Throws std::invalid_argument
    // for a map that lacks a required member.
    void upsert_driver(const nlohmann::json& driver, std::int64_t scan_id);
    // All rows in one transaction: every one of them, or none.
    void bulk_upsert_drivers(const std::vector<nlohmann::json>& drivers, std::int64_t scan_id);
    std::vector<nlohmann::json> get_drivers_for_view(std::int64_t scan_id);
    std::vector<nlohmann::json> get_outdated_drivers_for_view(std::int64_t scan_id);
    std::optional<nlohmann::json> get_driver(const std::string& driver_id);
    std::vector<CategoryCount> get_driver_category_counts(bool active_only = true);
    void mark_driver_as_installed(const std::string& driver_id, const std::string& device_name);

    // --- logs
    void log_system_update(std::int64_t scan_id, const LogValue& details, const LogValue& update_log);
    void log_driver_update(const std::string& driver_id, const std::optional<std::string>& old_version,
                           const std::optional<std::string>& new_version, const std::string& status,
                           const LogValue& details = nullptr);
    void log_system_event(const std::string& message, const std::string& level = "INFO",
                          const std::optional<std::string>& context = std::nullopt);
    void log_crash_event(const std::string& error_message, const std::optional<std::string>& context = std::nullopt);
    // Only the event tables and their own columns are accepted (std::invalid_argument otherwise).
    std::vector<Row> fetch_pending_logs(const std::vector<std::string>& columns, const std::string& table);
    void mark_sent(const std::string& table, const std::string& id_column, const std::vector<Row>& rows);

    // --- machine keys
    // On a fallback store they last for this session only.
    bool save_keys(const std::string& public_key_pem, const std::string& protected_private_key) override;
    KeyPairRead load_keys();
    // Null when the row is missing and when it cannot be read (logged);
    // read_public_key_pem tells the two apart.
    std::optional<std::string> fetch_public_key_pem() override;
    KeyRowRead read_public_key_pem() override;
    PrivateKey fetch_decrypted_private_key() override;
    bool save_key_id(const std::string& key_id) override;
    // Null when missing, empty or blank, and when it cannot be read (logged);
    // read_key_id tells the two apart.
    std::optional<std::string> fetch_key_id() override;
    KeyRowRead read_key_id() override;

private:
    void write_setting(const std::string& key, const std::string& value, std::string_view statement);
    std::vector<nlohmann::json> drivers_for_view(std::string_view query, std::int64_t scan_id);
};

// First-run step: default folders, seed values, the machine key pair.
void CreateInitialSettings(Database& database);
// Makes and stores a key pair unless both rows hold one.
void generate_and_store_keys(Database& database);
void change_run_info(Database& database);

}  // namespace quorvane
