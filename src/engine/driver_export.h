#pragma once
// Exporting one published driver package with pnputil into a folder of a backup
// being written: shared by the manual backup and the update run's backup step.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/tool_runner.h"

namespace quorvane {

struct DriverExport {
    bool ok = false;           // the folder holds the exported package
    bool ends_backup = false;  // the folder cannot be made or pnputil ran past its time-out
    // Why it is not ok: the reason a group is left out, or the sentence that ends the backup.
    std::string failure;
};

// Creates `folder` (an existing one stays) and runs "pnputil /export-driver
// <inf_name> <folder>". Only an export that exits 0 and leaves at least one INF
// file counts: a failed one's folder is removed, so nothing that cannot be
// restored goes into the archive.
DriverExport export_driver_package(const ToolRunner& run_tool, const std::string& inf_name,
                                   const std::filesystem::path& folder);

// The drivers of a backup that share one published package: it is exported
// once and restored for each of them.
struct DriverPackageGroup {
    std::string inf_name;
    std::vector<std::string> names;
};

// Puts the driver into the group of its INF name; groups keep the order in
// which their INF names first came.
void add_to_package_group(std::vector<DriverPackageGroup>& groups, const std::string& inf_name,
                          const std::string& driver_name);

struct PackageGroupExports {
    // "<group folder>/<INF name>" -> the group's driver names, for each exported group.
    nlohmann::ordered_json mapping = nlohmann::ordered_json::object();
    int exported = 0;
    // The sentence that ended the backup (see DriverExport); empty when every group was tried.
    std::string ended;
};

struct PackageGroupSteps {
    // The group's folder name, safe as one path component; its package goes
    // to "<folder name>_<INF name>" below the work folder.
    std::function<std::string(const DriverPackageGroup&)> folder_name;
    // Before a group's export; false leaves the group out without trying it.
    std::function<bool(const DriverPackageGroup&, const std::filesystem::path& export_folder)> starting;
    // After each group that was tried and did not end the backup.
    std::function<void(std::size_t index, const DriverPackageGroup&, const DriverExport&)> finished;
};

// Exports every group in turn into the work folder; a group whose export
// fails stays out of the mapping, as nothing of it could be restored.
PackageGroupExports export_package_groups(const ToolRunner& run_tool, const std::vector<DriverPackageGroup>& groups,
                                          const std::filesystem::path& work_folder, const PackageGroupSteps& steps);

}  // namespace quorvane
