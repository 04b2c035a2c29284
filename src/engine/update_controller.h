#pragma once
// The services of one driver update run and its three phases: a backup archive
// of the drivers about to change, the downloads, and the installs after an
// optional restore point.

#include <memory>
#include <string>
#include <vector>

#include "engine/download_manager.h"
#include "engine/install_queue_manager.h"
#include "engine/installer_service.h"
#include "engine/restart_manager.h"
#include "engine/restore_point_service.h"
#include "engine/rollback_service.h"
#include "engine/tool_runner.h"
#include "engine/update_callbacks.h"
#include "engine/update_record.h"

namespace quorvane {

class APIClient;
class Database;

// A name as one folder name: the nine characters Windows forbids and every
// ".." become "_"; empty gives "Unknown".
std::string _sanitize_path_component(const std::string& value);

class UpdateController {
public:
    // Reads restore_point_creation and download_path; creates the download folder.
    UpdateController(Database* database, APIClient* api_client, UpdateLogFn log_cb);

    bool backup_phase(const std::vector<UpdateRecord>& items, const UpdateProgress& progress);
    DownloadResult download_phase(const std::vector<UpdateRecord>& items, const UpdateProgress& progress);
    InstallQueueResult install_phase(const PackageList& downloaded, const UpdateProgress& progress);

    APIClient* api_client;
    Database* database;
    UpdateLogFn log_cb;
    bool create_restore;
    std::unique_ptr<DownloadManager> download_manager;
    std::unique_ptr<InstallerService> installer;
    std::unique_ptr<RollbackService> rollback;
    std::unique_ptr<RestorePointService> restore;
    std::unique_ptr<RestartManager> restart_manager;
    // Runs pnputil for the backup phase; the services above hold their own.
    ToolRunner run_tool = run_tool_hidden;

private:
    void log(const std::string& message, const std::string& level) const;
};

}  // namespace quorvane
