// The system_settings records: text values under the keys of AppDbSettings.

#include <cctype>
#include <charconv>
#include <stdexcept>

#include "base/app_state.h"
#include "core/database/database.h"
#include "core/database/write_scope.h"
#include "base/text.h"

namespace quorvane {
namespace {

// The three statements differ in how they treat an existing key: this one overwrites it, the next
// leaves it untouched, and the last changes it but adds nothing when the key is absent.
constexpr std::string_view REPLACE_SQL = "INSERT OR REPLACE INTO system_settings (key, value) VALUES (?, ?)";
constexpr std::string_view INSERT_ONLY_SQL = "INSERT OR IGNORE INTO system_settings (key, value) VALUES (?, ?)";
// The numbered placeholders let write_setting bind key first and value second for all three
// statements, although value comes first in this text.
constexpr std::string_view UPDATE_SQL = "UPDATE system_settings SET value = ?2 WHERE key = ?1";

}  // namespace

const std::set<std::string>& ALLOWED_SETTINGS_KEYS() {
    static const std::set<std::string> keys{
        AppDbSettings::FIRST_RUN,
        AppDbSettings::DEFAULT_DOWNLOAD_PATH,
        AppDbSettings::DOWNLOAD_PATH,
        AppDbSettings::DEFAULT_BACKUP_PATH,
        AppDbSettings::BACKUP_PATH,
        AppDbSettings::RESTORE_POINT_CREATION,
        AppDbSettings::SCHEDULE_RUN,
        AppDbSettings::UPDATED_DRIVER_COUNT,
        AppDbSettings::OLD_DRIVER_COUNT,
        AppDbSettings::AUTO_SCAN_LAUNCH,
        AppDbSettings::LAUNCH_SYSTEM_STARTUP,
        AppDbSettings::EXIT_ON_CLOSE,
        AppDbSettings::LANGUAGE,
        AppDbSettings::NONCE_COUNTER,
        AppDbSettings::CLOCK_OFFSET_KEY,
        AppDbSettings::SEND_TELEMETRY,
    };
    return keys;
}

// Called by write_setting only. Reads do not check the key, so an unknown one simply finds no row
// and gives the fallback.
void Database::_check_known_key(const std::string& key) {
    if (!ALLOWED_SETTINGS_KEYS().contains(key))
        throw std::invalid_argument("'" + key + "' is not a recognized settings key. ");
}

// All setters end here, so a key missing from ALLOWED_SETTINGS_KEYS throws std::invalid_argument
// before anything is written. A new setting must be added to that set first.
void Database::write_setting(const std::string& key, const std::string& value, std::string_view statement) {
    _check_known_key(key);
    committed_write(*this, [&](Connection& db) { db.execute(statement, {key, value}); });
}

void Database::set_setting(const std::string& key, std::string_view value) {
    write_setting(key, std::string(value), REPLACE_SQL);
}
void Database::set_setting(const std::string& key, long long value) {
    write_setting(key, std::to_string(value), REPLACE_SQL);
}
void Database::setonly_setting(const std::string& key, std::string_view value) {
    write_setting(key, std::string(value), INSERT_ONLY_SQL);
}
void Database::setonly_setting(const std::string& key, long long value) {
    write_setting(key, std::to_string(value), INSERT_ONLY_SQL);
}
// Updating a key that has no row is not an error: nothing is written and the caller is not told.
void Database::update_setting(const std::string& key, std::string_view value) {
    write_setting(key, std::string(value), UPDATE_SQL);
}
void Database::update_setting(const std::string& key, long long value) {
    write_setting(key, std::to_string(value), UPDATE_SQL);
}

// The fallback covers a missing row only; a row holding NULL gives an empty optional. get_str
// differs here and uses its fallback for both.
std::optional<std::string> Database::get_setting(const std::string& key, std::optional<std::string> fallback) {
    const auto row = _fetch_one("SELECT value FROM system_settings WHERE key = ?", {key});
    if (!row) return fallback;
    return sql_text((*row)[0]);
}

void Database::set_bool(const std::string& key, bool value) { set_setting(key, value ? "1" : "0"); }
void Database::setonly_bool(const std::string& key, bool value) { setonly_setting(key, value ? "1" : "0"); }

// Only "1", with surrounding blanks ignored, is true. Any other stored text, "true" included, and
// NULL give false; the fallback is used only when there is no row.
bool Database::get_bool(const std::string& key, bool fallback) {
    const auto row = _fetch_one("SELECT value FROM system_settings WHERE key = ?", {key});
    if (!row) return fallback;
    const auto text = sql_text((*row)[0]);
    return text && trimmed(*text) == "1";
}

void Database::set_int(const std::string& key, long long value) { set_setting(key, value); }

// The whole trimmed text must be one decimal integer that fits a long long. "42" and "+42" give
// 42, while "12abc", an empty text and a number out of range give the fallback.
long long Database::get_int(const std::string& key, long long fallback) {
    const auto row = _fetch_one("SELECT value FROM system_settings WHERE key = ?", {key});
    if (!row) return fallback;
    const auto text = sql_text((*row)[0]);
    if (!text) return fallback;
    const std::string kept = trimmed(*text);
    // This view points into kept, which therefore has to stay a named variable until parsing is
    // done.
    std::string_view digits = kept;
    if (!digits.empty() && digits.front() == '+') {
        // std::from_chars does not accept a leading plus, so it is removed first. Without the
        // check that follows, "+-5" would then be read as -5.
        digits.remove_prefix(1);
        if (!digits.empty() && digits.front() == '-') return fallback;
    }
    long long value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops quietly at the first character that does not fit, so the end position is
    // compared too.
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) return fallback;
    return value;
}

void Database::set_str(const std::string& key, std::string_view value) { set_setting(key, value); }

std::string Database::get_str(const std::string& key, const std::string& fallback) {
    const auto row = _fetch_one("SELECT value FROM system_settings WHERE key = ?", {key});
    if (!row) return fallback;
    return sql_text((*row)[0]).value_or(fallback);
}

// A missing or unparsable offset counts as 0, but a database error still reaches the caller.
long long Database::get_clock_offset() { return get_int(AppDbSettings::CLOCK_OFFSET_KEY, 0); }

void Database::save_clock_offset(long long seconds) { set_int(AppDbSettings::CLOCK_OFFSET_KEY, seconds); }

}  // namespace quorvane
