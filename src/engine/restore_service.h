#pragma once
// Putting drivers back from a backup archive: unpack the chosen packages into a
// private folder, then add each INF with pnputil.

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database/store_event_logger.h"
#include "engine/tool_runner.h"
#include "engine/restore_archive.h"

namespace quorvane {

struct RestoreCallbacks {
    std::function<void(int)> progress;       // whole run, percent
    std::function<void(int)> task_progress;  // current step, percent
    std::function<void(const std::string&)> status;
};

struct RestoreOutcome {
    // Every selected driver the backup holds a package for was restored (or the
    // user stopped the run); names without a package are passed over.
    bool ok = false;
    std::string error;
    bool reboot_required = false;
    std::vector<std::string> trigger_drivers;  // restored drivers that asked for a restart
    std::vector<std::string> restored;
    std::vector<std::string> failed;  // "<name>: <reason>", packages of the backup only
};

class DriverRestoreService {
public:
    struct Options {
        ToolRunner run_tool;
        std::function<bool()> is_admin;
        // Makes the restore point when the setting asks for one; empty when it does not.
        std::function<bool()> create_restore_point;
        StoreEventLogger log_event;
        std::filesystem::path temp_parent;  // empty: the system's temporary folder
        UnzipLimits limits;
        // Cleared from another thread to stop before the next driver.
        const std::atomic<bool>* running = nullptr;
    };

    explicit DriverRestoreService(Options options);

    RestoreOutcome run(const std::vector<std::string>& selected_names, const std::filesystem::path& zip_path,
                       const nlohmann::ordered_json& metadata, const RestoreCallbacks& callbacks = {});

    // pnputil /add-driver <inf> /install: (exit code, output); (-1, error) when it could not run.
    std::pair<int, std::string> execute_pnputil(const std::filesystem::path& inf) const;

private:
    Options options_;
};

// The selected names without repeats, each at its first place.
std::vector<std::string> restore_tasks(const std::vector<std::string>& selected_names);
// Name -> mapping key from the metadata's `driver_mapping`; a name under several keys keeps the last.
std::vector<std::pair<std::string, std::string>> restore_name_keys(const nlohmann::ordered_json& metadata);

}  // namespace quorvane
