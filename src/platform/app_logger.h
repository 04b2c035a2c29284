#pragma once
// Logging of all three programs: one file per day in the logs folder, WARNING and up.
// Code logs through spdlog (spdlog::warn, spdlog::error, ...) once initialize has run.

#include <chrono>
#include <filesystem>
#include <string>

namespace quorvane {

class AppLogger {
public:
    AppLogger() = delete;

    // Configures the process-wide log once; later calls change nothing. When the
    // logs folder cannot be made, says so on stderr and logs to stderr only.
    static void initialize();
    // The same, in a given folder and naming the file after `start` (for the
    // programs' tests and tools that keep their own folders).
    static void initialize_in(const std::filesystem::path& logs_dir,
                              std::chrono::system_clock::time_point start = std::chrono::system_clock::now());

    // Removes daily log files older than 30 days; never fails.
    static void clean_old_logs();
};

// File name of the log of the day that holds `when`: "app_YYYY-MM-DD.log".
std::string daily_log_file_name(std::chrono::system_clock::time_point when);

// Deletes the "app_*.log" files directly in `folder` last changed more than
// `days_to_keep` days ago. Errors are logged and end the clean-up.
void cleanup_old_logs(const std::filesystem::path& folder, int days_to_keep = 30);

}  // namespace quorvane
