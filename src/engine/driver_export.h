#pragma once
// Exporting one published driver package with pnputil into a folder of a backup
// being written: shared by the manual backup and the update run's backup step.

#include <filesystem>
#include <string>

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

}  // namespace quorvane
