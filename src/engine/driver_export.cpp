#include "engine/driver_export.h"

#include <algorithm>

#include "base/text.h"

namespace quorvane {
namespace fs = std::filesystem;

namespace {

bool holds_inf_file(const fs::path& folder) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file(ec) && lower(it->path().extension().string()) == ".inf") return true;
    }
    return false;
}

std::string first_line(const std::string& text) { return trimmed(std::string_view(text).substr(0, text.find('\n'))); }

}  // namespace

DriverExport export_driver_package(const ToolRunner& run_tool, const std::string& inf_name, const fs::path& folder) {
    DriverExport outcome;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        outcome.ends_backup = true;
        outcome.failure = "Cannot create the export folder for " + inf_name + ": " + ec.message();
        return outcome;
    }
    const ToolResult tool =
        run_tool ? run_tool({"pnputil", "/export-driver", inf_name, folder.string()}, PNPUTIL_TIMEOUT_SECONDS, {})
                 : ToolResult::failed(std::make_exception_ptr(std::runtime_error("no command runner")));
    if (tool.timed_out()) {
        outcome.ends_backup = true;
        outcome.failure = "Exporting " + inf_name + " timed out after " + std::to_string(PNPUTIL_TIMEOUT_SECONDS) +
                          " seconds.";
    } else if (!tool.ran()) {
        outcome.failure = tool.error();
    } else if (tool.exit_code() != 0) {
        const std::string detail = first_line(tool.detail());
        outcome.failure = "pnputil exit code " + std::to_string(tool.exit_code()) +
                          (detail.empty() ? "" : " (" + detail + ")");
    } else if (!holds_inf_file(folder)) {
        outcome.failure = "pnputil wrote no INF file";
    } else {
        outcome.ok = true;
        return outcome;
    }
    fs::remove_all(folder, ec);
    return outcome;
}

void add_to_package_group(std::vector<DriverPackageGroup>& groups, const std::string& inf_name,
                          const std::string& driver_name) {
    const auto group =
        std::find_if(groups.begin(), groups.end(), [&](const DriverPackageGroup& g) { return g.inf_name == inf_name; });
    if (group == groups.end()) groups.push_back({inf_name, {driver_name}});
    else
        group->names.push_back(driver_name);
}

PackageGroupExports export_package_groups(const ToolRunner& run_tool, const std::vector<DriverPackageGroup>& groups,
                                          const fs::path& work_folder, const PackageGroupSteps& steps) {
    PackageGroupExports result;
    for (std::size_t k = 0; k < groups.size(); ++k) {
        const DriverPackageGroup& group = groups[k];
        const std::string folder_name = steps.folder_name(group);
        const fs::path export_folder = work_folder / (folder_name + "_" + group.inf_name);
        if (steps.starting && !steps.starting(group, export_folder)) continue;
        const DriverExport exported = export_driver_package(run_tool, group.inf_name, export_folder);
        if (exported.ends_backup) {
            result.ended = exported.failure;
            return result;
        }
        if (exported.ok) {
            result.mapping[folder_name + "/" + group.inf_name] = group.names;
            ++result.exported;
        }
        if (steps.finished) steps.finished(k, group, exported);
    }
    return result;
}

}  // namespace quorvane
