#include "engine/update_controller.h"

#include <spdlog/spdlog.h>

#include <chrono>
#include <map>

#include "base/app_state.h"
#include "base/config.h"
#include "platform/local_time.h"
#include "base/text.h"
#include "core/database/database.h"
#include "core/database/store_event_logger.h"
#include "engine/backup_archive.h"
#include "engine/backup_service.h"
#include "engine/driver_export.h"
#include "engine/install_order_resolver.h"
#include "engine/safe_unzip.h"
#include "engine/update_selection.h"
#include "platform/private_temp_folder.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ordered = nlohmann::ordered_json;

template <typename Fn, typename... Args>
void guarded(const Fn& fn, Args&&... args) {
    if (!fn) return;
    try {
        fn(std::forward<Args>(args)...);
    } catch (...) {
    }
}

std::string text_or(const std::string& value, const std::string& fallback) { return value.empty() ? fallback : value; }

// device_id -> inf_name from the payload of the scan the Scan page shows.
std::map<std::string, std::string> stored_inf_names(Database& database) {
    std::map<std::string, std::string> names;
    const int scan_id = AppState::CURRENT_SCAN_ID.load();
    if (scan_id == 0) return names;
    const auto scan = database.get_scan_data(scan_id);
    if (!scan || !scan->scan_payload.is_object()) return names;
    const auto drivers = scan->scan_payload.find("drivers");
    if (drivers == scan->scan_payload.end() || !drivers->is_array()) return names;
    for (const auto& entry : *drivers) {
        if (!entry.is_object() || entry.empty()) continue;
        const std::string id = member_text(entry, "device_id");
        if (id.empty()) continue;
        names[id] = member_text(entry, "inf_name");
    }
    return names;
}

}  // namespace

std::string _sanitize_path_component(const std::string& value) {
    if (value.empty()) return "Unknown";
    std::string out;
    for (const char c : value) out += std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos ? '_' : c;
    std::string result;
    for (std::size_t i = 0; i < out.size();) {
        if (out.compare(i, 2, "..") == 0) {
            result += '_';
            i += 2;
        } else {
            result += out[i++];
        }
    }
    return result.empty() ? "Unknown" : result;
}

UpdateController::UpdateController(Database* database_, APIClient* api_client_, UpdateLogFn log_cb_)
    : api_client(api_client_), database(database_), log_cb(std::move(log_cb_)) {
    create_restore = database->get_bool("restore_point_creation", false);
    download_manager = std::make_unique<DownloadManager>(
        api_client, database->get_setting("download_path").value_or(""), 2, log_cb, database);
    installer = std::make_unique<InstallerService>(log_cb);
    rollback = std::make_unique<RollbackService>(log_cb);
    restore = std::make_unique<RestorePointService>(log_cb, database);
    restart_manager = std::make_unique<RestartManager>(log_cb);
}

void UpdateController::log(const std::string& message, const std::string& level) const {
    if (log_cb) log_cb(message, level);
}

bool UpdateController::backup_phase(const std::vector<UpdateRecord>& items, const UpdateProgress& progress) {
    const auto backup_setting = database->get_setting("backup_path");
    const std::string stamp = get_currrent_date("%d.%m.%Y_%H%M", std::chrono::system_clock::now());
    std::optional<platform::PrivateTempFolder> work;
    try {
        if (!backup_setting || backup_setting->empty()) throw std::runtime_error("the backup_path setting is not set");
        const fs::path backup_folder = *backup_setting;
        fs::create_directories(backup_folder);
        // A fresh private folder: a fixed name in a shared folder could be planted beforehand.
        std::string error;
        work = platform::PrivateTempFolder::create("_drv_bkp_" + stamp + "_", {}, &error);
        if (!work) throw std::runtime_error(error);
        const fs::path& temp = work->path();

        const auto lookup = stored_inf_names(*database);
        ordered driver_list = ordered::array();
        std::vector<DriverPackageGroup> groups;
        for (const auto& item : items) {
            const std::string id = item.target_id();
            std::string inf = item.inf_name.value_or("");
            if (inf.empty() && !id.empty()) {
                const auto it = lookup.find(id);
                if (it != lookup.end()) inf = it->second;
            }
            if (id.empty() || inf.empty()) {
                log("Skipping " + item.name_or("") + ": Missing INF mapping", "warning");
                continue;
            }
            // The name reaches pnputil: only the published form is accepted.
            if (!matches_oem_inf_pattern(inf)) {
                log("Skipping " + item.name_or("") + ": INF name '" + inf + "' is not a published driver package name",
                    "warning");
                continue;
            }
            const std::string name = text_or(item.name_or(""), "Unknown_Driver");
            const std::string category = text_or(item.category.value_or(""), "Unknown_Category");
            driver_list.push_back(
                ordered{{"name", name}, {"category", category}, {"inf_name", inf}, {"device_id", id}});
            add_to_package_group(groups, inf, name);
        }
        if (groups.empty()) {
            log("Backup aborted: No valid drivers found to export.", "warning");
            return false;
        }

        const int units = static_cast<int>(groups.size()) + 1;
        int done = 0;
        guarded(progress.total, 0, units);
        const auto display = [](const DriverPackageGroup& group) { return text_or(group.names.front(), "Unknown"); };
        PackageGroupSteps steps;
        steps.folder_name = [&](const DriverPackageGroup& group) { return _sanitize_path_component(display(group)); };
        steps.starting = [&](const DriverPackageGroup& group, const fs::path& export_folder) {
            guarded(progress.current_driver, "Exporting: " + display(group));
            guarded(progress.progress, 25);
            const fs::path resolved = fs::absolute(export_folder).lexically_normal();
            if (path_inside(temp, resolved)) return true;
            log("Skipping " + display(group) + ": unsafe export path detected (" + resolved.string() + ")", "error");
            record_store_event(database,
                               "Blocked unsafe backup export path for driver '" + display(group) + "' (inf='" +
                                   group.inf_name + "'): " + resolved.string(),
                               "ERROR", "UpdateController.backup_phase");
            return false;
        };
        steps.finished = [&](std::size_t, const DriverPackageGroup& group, const DriverExport& exported) {
            if (!exported.ok)
                log("Could not export " + display(group) + " (" + group.inf_name + "): " + exported.failure, "warning");
            ++done;
            guarded(progress.progress, 100);
            guarded(progress.total, done, units);
        };
        const PackageGroupExports exports = export_package_groups(run_tool, groups, temp, steps);
        if (!exports.ended.empty()) throw std::runtime_error(exports.ended);
        const int exported_groups = exports.exported;

        if (exported_groups == 0) throw std::runtime_error("No driver could be exported.");

        guarded(progress.current_driver, std::string("Compressing backup archive..."));
        guarded(progress.progress, 0);
        auto name_for = [&](int attempt) {
            return "Backup-" + stamp + (attempt == 0 ? "" : "_" + std::to_string(attempt + 1)) + ".zip";
        };
        auto metadata = [&] {
            ordered meta;
            meta["creation_date"] = get_currrent_date("%d-%m-%Y %H:%M:%S", std::chrono::system_clock::now());
            meta["number_of_drivers"] = driver_list.size();
            meta["driver_names"] = driver_list;
            meta["driver_mapping"] = exports.mapping;
            return meta;
        };
        auto file_progress = [&](std::size_t k, std::size_t n) {
            guarded(progress.progress, n == 0 ? 100 : static_cast<int>(k * 100 / n));
        };
        const BackupArchiveResult archive =
            write_backup_archive(temp, backup_folder, name_for, metadata, file_progress);
        if (!archive.ok) throw std::runtime_error(archive.error);

        guarded(progress.progress, 100);
        guarded(progress.total, units, units);
        log("Backup created: " + archive.path.filename().string(), "success");
        return true;
    } catch (const std::exception& e) {
        log(std::string("Backup critical failure: ") + e.what(), "error");
        record_store_event(database, e.what(), "ERROR", "UpdateController.backup_phase");
        return false;
    }
}

DownloadResult UpdateController::download_phase(const std::vector<UpdateRecord>& items,
                                                const UpdateProgress& progress) {
    log("Analyzing package deployment priorities...", "info");
    const auto sorted = InstallOrderResolver::sort_drivers(items);
    log("Starting parallel download queue for " + std::to_string(sorted.size()) + " packages...", "info");
    return download_manager->download_all(sorted, progress.current_driver, progress.progress, progress.total);
}

InstallQueueResult UpdateController::install_phase(const PackageList& downloaded, const UpdateProgress& progress) {
    if (create_restore) {
        log("Preparing operating system environment for rollback recovery point...", "info");
        if (progress.current_driver) progress.current_driver("Creating System Restore Point...");
        if (progress.progress) progress.progress(5);
        if (!restore->create_restore_point(Config::APP_NAME))
            log("Could not create restore point. Proceeding with installation...", "warning");
    }
    InstallQueueManager queue(installer.get(), rollback.get(), restart_manager.get(), database, log_cb);
    return queue.install_all(downloaded, progress.current_driver, progress.progress, progress.total);
}

}  // namespace quorvane
