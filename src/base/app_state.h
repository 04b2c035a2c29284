/*
 * Gives one shared home to the names and numbers that different parts of the program must agree
 * on. One atomic integer is the only value here that changes at run time; the rest is constant.
 * Two folder paths are worked out in a source file, and the other constants have their values
 * here, some built from Config and the build settings. Texts are plain strings and numbers plain
 * integers, so the compiler cannot notice a key or page number used in the wrong place.
 */
#pragma once
// Process-wide state, folder and file names, flags, settings keys, page numbers
// and the status-line messages.

#include <atomic>
#include <string>
#include <string_view>

#include "base/config.h"
#include "quorvane/build_settings.h"

namespace quorvane {

// The atomic makes each single load or store whole across threads. A separate read followed by a
// write is still two steps, between which the other thread may run.
struct AppState {
    // Written on the UI thread, read by the update run's worker.
    static inline std::atomic<int> CURRENT_SCAN_ID{0};
};

// The roaming application-data folder: APPDATA, or on a machine without it the
// XDG config folder (then ~/.config). Empty when none of them is known.
std::string roaming_app_data_folder();

struct AppConstants {
    static inline const std::string APP_DB_NAME = "system.bin";
    // The std::string wrapper lets + join the suffix even when the application id is a plain
    // literal.
    static inline const std::string APP_REG_NAME = std::string(QRVN_INSTALLER_APP_ID) + "_is1";
    // Gives "Quorvane_AutoScan". A task registered under an earlier name would not be found by
    // this one.
    static inline const std::string TASK_SCH_NAME = Config::APP_SAFE_NAME + "_AutoScan";
    static inline const std::string TRAY_APP_LOCK = "app.lock";
    static inline const std::string LOGS_ZIP_NAME = "app_logs_folder.zip";
    static inline const std::string APP_FOLDER = "Quorvane";
    // Built at start-up in one source file, from the base folder, the company name and APP_FOLDER.
    // A static initialiser in another source file may run earlier and must not read it or
    // LOGS_DIR_PATH.
    static const std::string APP_PATH;
    static const std::string LOGS_DIR_PATH;
    // Added by getNextDate as calendar days: a scan on the 28th of a 31-day month gives the 4th of
    // the next.
    static constexpr int DAYS_FOR_NEXT_SCAN = 7;
    static inline const std::string TRAY_APP_TOKEN = ".lke_zdm";
    static inline const std::string CRASH_APP_TOKEN = ".zvu_lqa";
};

// Whole arguments including the two leading hyphens, so they are compared with an argument as it
// stands.
struct AppValidArgs {
    static inline const std::string ARGS_AUTO_SCAN = "--auto-scan";
    static inline const std::string ARGS_BACKUP = "--backup";
    static inline const std::string ARGS_CHECK_UPDATES = "--check-updates";
    static inline const std::string ARGS_SETTINGS = "--settings";
    static inline const std::string ARGS_SCAN_SUMMARY = "--scan-summary";
};

// What counts is the text, not the constant's name: FIRST_RUN is "f_run". Renaming a constant is
// harmless, while changing its text leaves a value stored under the old key out of reach.
struct AppDbSettings {
    static inline const std::string FIRST_RUN = "f_run";
    static inline const std::string DEFAULT_DOWNLOAD_PATH = "default_download_path";
    static inline const std::string DOWNLOAD_PATH = "download_path";
    static inline const std::string DEFAULT_BACKUP_PATH = "default_backup_path";
    static inline const std::string BACKUP_PATH = "backup_path";
    static inline const std::string RESTORE_POINT_CREATION = "restore_point_creation";
    static inline const std::string SCHEDULE_RUN = "schedule_run";
    static inline const std::string UPDATED_DRIVER_COUNT = "updated_driver_count";
    static inline const std::string OLD_DRIVER_COUNT = "old_driver_count";
    static inline const std::string AUTO_SCAN_LAUNCH = "auto_scan_launch";
    static inline const std::string LAUNCH_SYSTEM_STARTUP = "launch_system_startup";
    static inline const std::string EXIT_ON_CLOSE = "exit_on_close";
    static inline const std::string LANGUAGE = "language";
    static inline const std::string NONCE_COUNTER = "nonce_counter";
    static inline const std::string CLOCK_OFFSET_KEY = "clock_offset_seconds";
    static inline const std::string SEND_TELEMETRY = "send_telemetry";
};

// Compare through these constants, since the spelling is easy to miss: UP_TO_DATE is "upto_date",
// with one underscore.
struct DriverStatus {
    static inline const std::string OUTDATED = "outdated";
    static inline const std::string UP_TO_DATE = "upto_date";
    static inline const std::string UNKNOWN = "unknown";
    static inline const std::string IGNORED = "ignored";
};

// Numbers run from 0 to 5 without a gap.
struct AppPages {
    static constexpr int OVERVIEW = 0;
    static constexpr int SCAN = 1;
    static constexpr int BACKUP = 2;
    static constexpr int RESTORE = 3;
    static constexpr int CLEANER = 4;
    static constexpr int SETTINGS = 5;
};

// A numbering of its own, separate from AppPages: RESTORE is 2 here and 3 there, and both are
// plain int, so a mix-up compiles.
struct AppSettingsTabs {
    static constexpr int GENERAL = 0;
    static constexpr int DRIVER = 1;
    static constexpr int RESTORE = 2;
    static constexpr int SCHEDULE = 3;
    static constexpr int ABOUT = 4;
};

// A status-line text and the state that colours it ("normal", "success", "error").
struct StatusMessage {
    // Both members only view their characters. The constants below point at literals, which live
    // as long as the program; a message made from a temporary std::string would be left dangling.
    std::string_view text;
    std::string_view state;
};

// The state follows the outcome the user should notice: a partial backup is an "error", while a
// finished scan that still waits for cleaning is a "success". A misspelt state would compile, as
// it is only text.
struct AppBottomMsgs {
    static constexpr StatusMessage READY_STATUS{"Ready", "normal"};
    static constexpr StatusMessage SCAN_START{"Scanning...", "normal"};
    static constexpr StatusMessage SCAN_DRV_START{"Scanning Drivers...", "normal"};
    static constexpr StatusMessage SCAN_DRV_SUCCESS{"Scan Complete.", "success"};
    static constexpr StatusMessage SCAN_DRV_FAILED{"Scan failed. Please try again.", "error"};
    static constexpr StatusMessage BACKUP_START{"Backup started...", "normal"};
    static constexpr StatusMessage BACKUP_SUCCESS{"Backup completed successfully!", "success"};
    static constexpr StatusMessage BACKUP_FAILED{"Backup failed. Please try again.", "error"};
    static constexpr StatusMessage BACKUP_INCOMPLETE{"Backup incomplete: some drivers could not be exported.", "error"};
    static constexpr StatusMessage BACKUP_LIST_FAILED{"Driver list could not be read. Please try again.", "error"};
    static constexpr StatusMessage RESTORE_FOLDER_NOT_FOUND{"Backup Folder not found", "error"};
    static constexpr StatusMessage RESTORE_BACKUP_NOT_FOUND{"No Backups Found", "error"};
    static constexpr StatusMessage RESTORE_BACKUP_LOADED{"Backup loaded successfully!", "success"};
    static constexpr StatusMessage RESTORE_BACKUP_FILE_NOT_FOUND{"Backup file not found", "error"};
    static constexpr StatusMessage RESTORE_NOBACKUP_FILE{"No Backup Selected", "error"};
    static constexpr StatusMessage RESTORE_NODRIVER_SELECT{"No Driver Selected", "error"};
    static constexpr StatusMessage RESTORE_START{"Restore started...", "normal"};
    static constexpr StatusMessage RESTORE_FAILED{"Restore failed. Please try again.", "error"};
    static constexpr StatusMessage RESTORE_SUCCESS{"Restore completed successfully!", "success"};
    static constexpr StatusMessage CLEANER_START{"Cleaning System...", "normal"};
    static constexpr StatusMessage CLEANER_WAITING{"Scanned. Waiting for cleaning...", "success"};
};

}  // namespace quorvane
