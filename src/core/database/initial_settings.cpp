// First-run step of the main program: default folders, seed values and the
// machine key pair.

#include <filesystem>

#include <spdlog/spdlog.h>

#include "base/app_state.h"
#include "core/database/database.h"
#include "platform/environment.h"

namespace quorvane {
namespace fs = std::filesystem;

namespace {

// <home>/AppData/Roaming/<maker>/<product>: from the home folder, not APPDATA.
fs::path home_app_folder() {
    const auto home = platform::user_home_folder();
    if (!home) throw std::runtime_error("The user's home folder is not known.");
    return fs::path(*home) / "AppData" / "Roaming" / Config::APP_COMPANY / AppConstants::APP_FOLDER;
}

}  // namespace

void CreateInitialSettings(Database& database) {
    const fs::path base = home_app_folder();
    const fs::path download = base / "Download";
    const fs::path backup = base / "Backup";
    fs::create_directories(download);
    fs::create_directories(backup);

    database.setonly_setting(AppDbSettings::DEFAULT_DOWNLOAD_PATH, download.string());
    database.setonly_setting(AppDbSettings::DOWNLOAD_PATH, download.string());
    database.setonly_setting(AppDbSettings::DEFAULT_BACKUP_PATH, backup.string());
    database.setonly_setting(AppDbSettings::BACKUP_PATH, backup.string());
    database.setonly_setting(AppDbSettings::UPDATED_DRIVER_COUNT, "0");
    database.setonly_setting(AppDbSettings::OLD_DRIVER_COUNT, "0");
    database.setonly_bool(AppDbSettings::RESTORE_POINT_CREATION, true);
    database.setonly_bool(AppDbSettings::FIRST_RUN, true);
    // No crash report leaves the machine before the user has said yes.
    database.setonly_bool(AppDbSettings::SEND_TELEMETRY, false);

    generate_and_store_keys(database);
}

void generate_and_store_keys(Database& database) {
    try {
        const KeyPairRead keys = database.load_keys();
        // An unreadable key table is not a missing pair: replacing it would
        // orphan the key the backend knows this machine by.
        if (!keys.read_ok) throw std::runtime_error("the stored key rows could not be read");
        if (keys.public_key && !keys.public_key->empty() && keys.private_key && !keys.private_key->empty()) return;
        auto [protected_private, public_pem] = database.key_material().generate_key_pair();
        database.save_keys(public_pem, protected_private);
    } catch (const std::exception& e) {
        spdlog::error("Silent key generation and storage failed: {}", e.what());
    }
}

void change_run_info(Database& database) { database.set_bool(AppDbSettings::FIRST_RUN, false); }

}  // namespace quorvane
