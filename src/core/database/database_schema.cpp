// The tables and indexes of the store. Nothing is migrated: each is created
// only when absent.

#include "core/database/connection_manager.h"

namespace quorvane {
namespace {

constexpr const char* SCHEMA[] = {
    "CREATE TABLE IF NOT EXISTS system_settings (key TEXT PRIMARY KEY, value TEXT)",
    "CREATE TABLE IF NOT EXISTS system_scans ("
    " scan_id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " scan_date TEXT DEFAULT CURRENT_TIMESTAMP,"
    " scan_payload TEXT NOT NULL,"
    " scan_status TEXT NOT NULL,"
    " scan_response TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS system_update_logs ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " timestamp DATETIME DEFAULT CURRENT_TIMESTAMP,"
    " scan_id INTEGER NOT NULL,"
    " details TEXT,"
    " update_log TEXT,"
    " FOREIGN KEY (scan_id) REFERENCES system_scans (scan_id))",
    "CREATE TABLE IF NOT EXISTS system_drivers ("
    " hardware_id TEXT,"
    " driver_id TEXT PRIMARY KEY,"
    " device_id TEXT,"
    " device_name TEXT,"
    " category TEXT,"
    " installed_version TEXT,"
    " latest_version TEXT,"
    " driver_date TEXT,"
    " publisher TEXT,"
    " update_date TEXT,"
    " update_status TEXT,"
    " last_scan_id INTEGER,"
    " status TEXT,"
    " last_checked_at DATETIME DEFAULT CURRENT_TIMESTAMP)",
    "CREATE TABLE IF NOT EXISTS driver_update_logs ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " timestamp DATETIME DEFAULT CURRENT_TIMESTAMP,"
    " driver_id TEXT NOT NULL,"
    " old_version TEXT,"
    " new_version TEXT,"
    " status TEXT NOT NULL,"
    " details TEXT,"
    " FOREIGN KEY (driver_id) REFERENCES system_drivers (driver_id))",
    "CREATE TABLE IF NOT EXISTS system_logs ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " timestamp DATETIME DEFAULT CURRENT_TIMESTAMP,"
    " log_level TEXT NOT NULL,"  // INFO, WARNING, ERROR, CRITICAL
    " error_message TEXT NOT NULL,"
    " context TEXT,"
    " is_sent INTEGER DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS crash_logs ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " timestamp DATETIME DEFAULT CURRENT_TIMESTAMP,"
    " error_message TEXT NOT NULL,"
    " context TEXT,"
    " is_sent INTEGER DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS security_keys (key_name TEXT PRIMARY KEY, key_data BLOB)",
    "CREATE INDEX IF NOT EXISTS idx_driver_update_status ON system_drivers (update_status)",
    "CREATE INDEX IF NOT EXISTS idx_driver_category ON system_drivers (category)",
    "CREATE INDEX IF NOT EXISTS idx_driver_last_scan ON system_drivers (last_scan_id)",
    "CREATE INDEX IF NOT EXISTS idx_update_logs_driver_id ON driver_update_logs (driver_id)",
    "CREATE INDEX IF NOT EXISTS idx_system_logs_is_sent ON system_logs (is_sent)",
    "CREATE INDEX IF NOT EXISTS idx_crash_logs_is_sent ON crash_logs (is_sent)",
    "CREATE INDEX IF NOT EXISTS idx_system_upd_logs_scan_id ON system_update_logs (scan_id)",
};

}  // namespace

void ConnectionManager::create_schema(Connection& db) {
    for (const char* statement : SCHEMA) db.exec(statement);
}

void ConnectionManager::create_tables() {
    Connection& db = cursor();
    create_schema(db);
    std::lock_guard lock(write_lock());
    db.commit();
}

}  // namespace quorvane
