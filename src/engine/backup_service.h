#pragma once
// The manual backup: exports the ticked drivers with pnputil and zips them.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/tool_runner.h"
#include "engine/driver.h"

namespace quorvane {

// A ticked driver: the backup reads its name, INF name and listed category.
using BackupDriver = Driver;

// An INF name that Windows gives a published package: "oem<digits>.inf", any case.
bool matches_oem_inf_pattern(const std::string& inf_name);
// A driver name as one folder name: the nine characters Windows forbids and control
// characters become "_", and so do the dots of "." and "..".
std::string backup_group_name(const std::string& name);

struct BackupOutcome {
    bool ok = false;  // an archive was written
    std::filesystem::path archive_path;
    std::string error;  // why the run failed, or what it could not export
    // Published packages whose export failed: "<driver names> (<INF name>): <reason>".
    std::vector<std::string> failed_exports;

    // Every ticked driver with a published package is in the archive. Built-in
    // drivers (no INF name, or one Windows ships) have no package to keep.
    bool complete() const { return ok && failed_exports.empty(); }
};

struct BackupCallbacks {
    std::function<void(int)> progress;
    std::function<void(const std::string&)> status;
};

class DriverBackupService {
public:
    struct Options {
        ToolRunner run_tool;
        std::filesystem::path temp_parent;  // empty: the system's temporary folder
        std::function<std::chrono::system_clock::time_point()> now;
        std::function<int()> draw_number;  // 100..999
    };

    explicit DriverBackupService(Options options);

    BackupOutcome run(const std::vector<BackupDriver>& drivers, const std::filesystem::path& backup_root,
                      const BackupCallbacks& callbacks = {});

private:
    Options options_;
};

}  // namespace quorvane
