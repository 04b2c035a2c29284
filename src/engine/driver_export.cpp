#include "engine/driver_export.h"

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

}  // namespace quorvane
