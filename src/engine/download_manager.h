#pragma once
// Fetches the packages of one update run, two at a time, through the backend
// client's signed streamed GET. Each package arrives in "<name>.part", is hashed
// as it arrives, and takes its own name only once its SHA-256 matches.

#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/update_callbacks.h"
#include "engine/update_record.h"

namespace quorvane {

class APIClient;
class Database;

struct DownloadResult {
    std::vector<std::pair<UpdateRecord, std::filesystem::path>> success;  // in finishing order
    std::vector<UpdateRecord> failed;                                     // in finishing order
};

// The last path component of a package's file name, or nothing when that is not
// a plain, safe file name on Windows: empty, "." or "..", a drive or stream
// (":"), a character Windows forbids, a trailing dot or blank, or a reserved
// device name (CON, NUL, COM1, ...), with or without an extension.
std::optional<std::string> safe_package_file_name(const std::string& file_name);

class DownloadManager {
public:
    static constexpr std::size_t CHUNK_SIZE = 131072;

    // Creates the download folder and its missing parents; errors go to the caller.
    DownloadManager(APIClient* api_client, std::filesystem::path download_dir, int workers = 2,
                    UpdateLogFn log_cb = nullptr, Database* database = nullptr);

    DownloadResult download_all(const std::vector<UpdateRecord>& records,
                                const CurrentDriverFn& current_driver_cb = nullptr,
                                const StepPercentFn& progress_cb = nullptr, const UnitsFn& total_cb = nullptr);

    APIClient* const api_client;
    const std::filesystem::path download_dir;
    const int workers;
    const UpdateLogFn log_cb;
    Database* const database;

    // Shared by the downloads of one download_all call.
    struct ProgressState {
        std::mutex lock;
        std::vector<std::pair<std::string, std::string>> active_names;  // key -> name, in starting order
        std::map<std::string, int> per_driver_percent;
        StepPercentFn progress_cb;
        std::set<std::string> files_in_flight;  // target names being written
    };

    // What one download gave: the fetched package, or the error text.
    struct TaskOutcome {
        std::optional<std::pair<UpdateRecord, std::filesystem::path>> result;
        std::string error;
    };

    static std::string _driver_key(const UpdateRecord& record);
    // Runs on a pool thread; afterwards gives back that thread's store connection.
    TaskOutcome _download_task(const UpdateRecord& record, ProgressState& state,
                               const CurrentDriverFn& current_driver_cb);
    std::pair<UpdateRecord, std::filesystem::path> _download_single(const UpdateRecord& record, ProgressState& state,
                                                                    const CurrentDriverFn& current_driver_cb);
    static void _update_progress(ProgressState& state, const std::string& key, int percent);
    static void _emit_current_driver(ProgressState& state, const CurrentDriverFn& current_driver_cb);

private:
    void log(const std::string& message, const std::string& level) const;
    void fetch(const UpdateRecord& record, const std::filesystem::path& part, const std::string& key,
               ProgressState& state, std::string& digest);
};

}  // namespace quorvane
