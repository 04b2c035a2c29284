/*
 * Pins the program's shared constants to literals written out here, so an edit to a constant fails
 * until the matching literal is edited too. Plain values sit in tables that a loop compares row by
 * row. Values built from others (web links, storage paths, server addresses) are put together
 * again from their parts and compared with the result. ApiPaths::format_url is run over URLs that
 * gain brackets and URLs that must come back unchanged.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/api_paths.h"
#include "base/app_state.h"
#include "base/assets.h"
#include "base/config.h"

using namespace quorvane;

// Texts that other programs, stored files and the backend rely on.
TEST(Constants, ExactTexts) {
    // Both halves are std::string, so the comparison is by content. Type the literal out in a new
    // row; taking it from the constant would make the check pass for any value.
    const std::pair<std::string, std::string> table[] = {
        {Config::APP_NAME, "Quorvane"},
        {Config::APP_SAFE_NAME, "Quorvane"},
        {Config::APP_COMPANY, "Halvenstrand"},
        {Config::APP_VERSION, "v1.0.0 (64-bit)"},
        {Config::APP_EXE_NAME, "Quorvane.exe"},
        {Config::APP_SIG_NAME, "Quorvane.exe.sig"},
        {Config::CRASH_APP_NAME, "QRVN Crash Reporter"},
        {Config::MIRKWELL_EXE, "Mirkwell.exe"},
        {Config::MIRKWELL_SIG, "Mirkwell.exe.sig"},
        {Config::TRAY_APP_NAME, "Quorvane Notifier"},
        {Config::TRAY_APP_SAFE_NAME, "notifier"},
        {Config::TRAY_APP_EXE, "notifier.exe"},
        {Config::TRAY_APP_SIG, "notifier.exe.sig"},
        {ApiPaths::API_START_POINT, "/api/client"},
        {ApiPaths::API_HEALTH_POINT, "/api/health"},
        {ApiPaths::API_TIME_POINT, "/api/time"},
        {ApiPaths::UPDATE_CHECK_ENDPOINT, "/drivers/check-updates"},
        {ApiPaths::CRASH_REPORT_UPLOAD_ENDPOINT, "/crash-reports"},
        {ApiPaths::ADD_MACHINE_ENDPOINT, "/add-machine"},
        {ApiPaths::CHECK_APP_UPD_ENDPOINT, "/check-update"},
        {AppConstants::APP_DB_NAME, "system.bin"},
        {AppConstants::TASK_SCH_NAME, "Quorvane_AutoScan"},
        {AppConstants::TRAY_APP_LOCK, "app.lock"},
        {AppConstants::LOGS_ZIP_NAME, "app_logs_folder.zip"},
        {AppConstants::TRAY_APP_TOKEN, ".lke_zdm"},
        {AppConstants::CRASH_APP_TOKEN, ".zvu_lqa"},
        {AppValidArgs::ARGS_AUTO_SCAN, "--auto-scan"},
        {AppValidArgs::ARGS_BACKUP, "--backup"},
        {AppValidArgs::ARGS_CHECK_UPDATES, "--check-updates"},
        {AppValidArgs::ARGS_SETTINGS, "--settings"},
        {AppValidArgs::ARGS_SCAN_SUMMARY, "--scan-summary"},
        {AppDbSettings::FIRST_RUN, "f_run"},
        {AppDbSettings::DEFAULT_DOWNLOAD_PATH, "default_download_path"},
        {AppDbSettings::DOWNLOAD_PATH, "download_path"},
        {AppDbSettings::DEFAULT_BACKUP_PATH, "default_backup_path"},
        {AppDbSettings::BACKUP_PATH, "backup_path"},
        {AppDbSettings::RESTORE_POINT_CREATION, "restore_point_creation"},
        {AppDbSettings::SCHEDULE_RUN, "schedule_run"},
        {AppDbSettings::UPDATED_DRIVER_COUNT, "updated_driver_count"},
        {AppDbSettings::OLD_DRIVER_COUNT, "old_driver_count"},
        {AppDbSettings::AUTO_SCAN_LAUNCH, "auto_scan_launch"},
        {AppDbSettings::LAUNCH_SYSTEM_STARTUP, "launch_system_startup"},
        {AppDbSettings::EXIT_ON_CLOSE, "exit_on_close"},
        {AppDbSettings::LANGUAGE, "language"},
        {AppDbSettings::NONCE_COUNTER, "nonce_counter"},
        {AppDbSettings::CLOCK_OFFSET_KEY, "clock_offset_seconds"},
        {AppDbSettings::SEND_TELEMETRY, "send_telemetry"},
        {DriverStatus::OUTDATED, "outdated"},
        {DriverStatus::UP_TO_DATE, "upto_date"},
        {DriverStatus::UNKNOWN, "unknown"},
        {DriverStatus::IGNORED, "ignored"},
        {std::string(assets::APP_ICON), ":/assets/app_icon.ico"},
        {std::string(assets::CLEANER_BR_ICON), ":/assets/pages/cleaner/cleaner_broom.png"},
    };
    // A failed EXPECT_EQ does not end the loop, so one run reports each row that differs. The
    // expected text in the failure identifies the row.
    for (const auto& [actual, expected] : table) EXPECT_EQ(actual, expected);

    EXPECT_EQ(Config::APP_VERSION_CODE, 100);
    EXPECT_EQ(AppConstants::DAYS_FOR_NEXT_SCAN, 7);
    // Just the two ends of this name are held; the part between the brace and "}_is1" can change
    // without failing here.
    EXPECT_TRUE(AppConstants::APP_REG_NAME.starts_with("{"));
    EXPECT_TRUE(AppConstants::APP_REG_NAME.ends_with("}_is1"));
    // Page numbers run from 0 to 5 without a gap, so a page put in the middle that shifts the
    // later ones fails here.
    EXPECT_EQ(AppPages::OVERVIEW, 0);
    EXPECT_EQ(AppPages::SCAN, 1);
    EXPECT_EQ(AppPages::BACKUP, 2);
    EXPECT_EQ(AppPages::RESTORE, 3);
    EXPECT_EQ(AppPages::CLEANER, 4);
    EXPECT_EQ(AppPages::SETTINGS, 5);
    EXPECT_EQ(AppSettingsTabs::GENERAL, 0);
    EXPECT_EQ(AppSettingsTabs::ABOUT, 4);
    // Unlike the constants above, this is mutable state shared by the whole process. The check
    // holds as long as no earlier test in the same program has stored a scan id.
    EXPECT_EQ(AppState::CURRENT_SCAN_ID.load(), 0);
}

TEST(Constants, WebLinksArePathsUnderTheSite) {
    // The expected side starts from HOME_PAGE itself, so moving the site needs no edit here, while
    // a link typed out with another host fails.
    EXPECT_EQ(WebLinks::EULA_LINK, WebLinks::HOME_PAGE + "/eula");
    EXPECT_EQ(WebLinks::PRIVACY_POLICY_LINK, WebLinks::HOME_PAGE + "/privacy-policy");
    EXPECT_EQ(WebLinks::UNINSTALL_INSTRUCTIONS_LINK, WebLinks::HOME_PAGE + "/uninstall-instructions");
    EXPECT_EQ(WebLinks::SUPPORT_LINK, WebLinks::HOME_PAGE + "/support");
    EXPECT_EQ(WebLinks::CONTACT_US, WebLinks::HOME_PAGE + "/contact-us");
    EXPECT_NE(WebLinks::SUPPORT_EMAIL.find('@'), std::string::npos);
}

// A status message pairs its text with a state word, and the rows use three of them: "normal",
// "success" and "error". CLEANER_WAITING is a "success" although the cleaning is still to come, as
// its text reports a finished scan.
TEST(Constants, StatusMessages) {
    struct Row {
        StatusMessage msg;
        const char* text;
        const char* state;
    };
    const Row rows[] = {
        {AppBottomMsgs::READY_STATUS, "Ready", "normal"},
        {AppBottomMsgs::SCAN_START, "Scanning...", "normal"},
        {AppBottomMsgs::SCAN_DRV_START, "Scanning Drivers...", "normal"},
        {AppBottomMsgs::SCAN_DRV_SUCCESS, "Scan Complete.", "success"},
        {AppBottomMsgs::SCAN_DRV_FAILED, "Scan failed. Please try again.", "error"},
        {AppBottomMsgs::BACKUP_START, "Backup started...", "normal"},
        {AppBottomMsgs::BACKUP_SUCCESS, "Backup completed successfully!", "success"},
        {AppBottomMsgs::BACKUP_FAILED, "Backup failed. Please try again.", "error"},
        {AppBottomMsgs::RESTORE_FOLDER_NOT_FOUND, "Backup Folder not found", "error"},
        {AppBottomMsgs::RESTORE_BACKUP_NOT_FOUND, "No Backups Found", "error"},
        {AppBottomMsgs::RESTORE_BACKUP_LOADED, "Backup loaded successfully!", "success"},
        {AppBottomMsgs::RESTORE_BACKUP_FILE_NOT_FOUND, "Backup file not found", "error"},
        {AppBottomMsgs::RESTORE_NOBACKUP_FILE, "No Backup Selected", "error"},
        {AppBottomMsgs::RESTORE_NODRIVER_SELECT, "No Driver Selected", "error"},
        {AppBottomMsgs::RESTORE_START, "Restore started...", "normal"},
        {AppBottomMsgs::RESTORE_FAILED, "Restore failed. Please try again.", "error"},
        {AppBottomMsgs::RESTORE_SUCCESS, "Restore completed successfully!", "success"},
        {AppBottomMsgs::CLEANER_START, "Cleaning System...", "normal"},
        {AppBottomMsgs::CLEANER_WAITING, "Scanned. Waiting for cleaning...", "success"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.msg.text, row.text);
        // State words repeat from row to row, so the message text is added to the failure to show
        // which row it was.
        EXPECT_EQ(row.msg.state, row.state) << row.text;
    }
}

TEST(Constants, AppPathComesFromAppdata) {
    // ctest points APPDATA into the build tree for every test program.
    const char* appdata = std::getenv("APPDATA");
    // Ends the test here, since building a path from a null pointer is undefined.
    ASSERT_NE(appdata, nullptr);
    const auto expected = std::filesystem::path(appdata) / "Halvenstrand" / "Quorvane";
    EXPECT_EQ(AppConstants::APP_PATH, expected.string());
    EXPECT_TRUE(AppConstants::APP_PATH.ends_with("/Halvenstrand/Quorvane"));
    EXPECT_EQ(AppConstants::LOGS_DIR_PATH, (expected / "logs").string());
}

TEST(FormatUrl, BracketsOnlyBareIpv6Hosts) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://::1/api", "https://[::1]/api"},
        {"https://fe80::1:2", "https://[fe80::1:2]"},
        {"https://2001:db8::7/x/y?z=1", "https://[2001:db8::7]/x/y?z=1"},
        {"https://[::1]/api", "https://[::1]/api"},
        {"https://[::1]:8443/api", "https://[::1]:8443/api"},
        {"https://example.com/api", "https://example.com/api"},
        {"https://127.0.0.1:8443", "https://127.0.0.1:8443"},
        {"https://cafe.example", "https://cafe.example"},
        {"https://1:2:3:4:5:6:7:8/x", "https://[1:2:3:4:5:6:7:8]/x"},
        {"https://1:2:3:4:5:6:7:8:9/x", "https://1:2:3:4:5:6:7:8:9/x"},
        {"https://12345::1", "https://12345::1"},
        {"https://1::2::3", "https://1::2::3"},
        {"https://1:2", "https://1:2"},
        {"::1/api", "::1/api"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(ApiPaths::format_url(in), out) << in;
}

// The server goes through format_url before the paths are joined on, so a bare IPv6 server would
// reach the derived addresses with its brackets in place.
TEST(FormatUrl, DerivedAddressesJoinTheServer) {
    EXPECT_EQ(ApiPaths::_SAFE_SERVER, ApiPaths::format_url(ApiPaths::API_SERVER));
    EXPECT_EQ(ApiPaths::API_BASE_URL, ApiPaths::_SAFE_SERVER + "/api/client");
    EXPECT_EQ(ApiPaths::API_HEALTH_URL, ApiPaths::_SAFE_SERVER + "/api/health");
    EXPECT_EQ(ApiPaths::API_TIME_URL, ApiPaths::_SAFE_SERVER + "/api/time");
    EXPECT_TRUE(ApiPaths::API_SERVER.starts_with("https://"));
}
