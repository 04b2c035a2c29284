/*
 * Exports one driver package through a fake pnputil and checks the verdict: success, a failure
 * that concerns this package alone, or a failure that ends the whole backup. The function makes
 * the folder, runs the tool and then looks for an INF in it. A failed export must leave no folder
 * behind, so nothing half-written can end up in an archive.
 */
#include "engine/driver_export.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/temp_dir.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

TEST(DriverExport, OnlyAnExportThatLeavesAnInfCountsAndAFailedOneLeavesNoFolder) {
    struct Case {
        const char* name;
        // Plays the tool. It gets the export folder for writing files and the command line, which
        // the time-out case needs to build its exception.
        std::function<ToolResult(const fs::path& folder, const std::vector<std::string>& argv)> pnputil;
        bool ok;
        // Set for the time-out alone in this table. The other failures let the caller go on with
        // the next driver.
        bool ends_backup;
        const char* failure;
    };
    const Case cases[] = {
        {"exported",
         [](const fs::path& folder, const auto&) {
             // Lies in a subfolder and ends in capitals, so the search for an INF must go down the
             // tree and ignore case.
             test::write_file(folder / "sub" / "net.INF", "[Version]");
             return ToolResult::exited(0);
         },
         true, false, ""},
        {"refused", [](const auto&, const auto&) { return ToolResult::exited(5, "", "\n  Access denied \nmore\n"); },
         false, false, "pnputil exit code 5 (Access denied)"},
        {"refused silently", [](const auto&, const auto&) { return ToolResult::exited(2); }, false, false,
         "pnputil exit code 2"},
        {"nothing written",
         [](const fs::path& folder, const auto&) {
             // Exit code 0 is not enough: a file of another kind doesn't count as an exported
             // package.
             test::write_file(folder / "readme.txt", "x");
             return ToolResult::exited(0);
         },
         false, false, "pnputil wrote no INF file"},
        {"cannot start",
         [](const auto&, const auto&) {
             return ToolResult::failed(std::make_exception_ptr(std::runtime_error("pnputil: not found")));
         },
         false, false, "pnputil: not found"},
        {"time-out",
         [](const auto&, const std::vector<std::string>& argv) {
             return ToolResult::failed(std::make_exception_ptr(CommandTimeout(argv, 120)));
         },
         false, true, "Exporting oem7.inf timed out after 120 seconds."},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const fs::path folder = dir / "Driver_oem7.inf";
        std::vector<std::string> seen;
        double timeout = 0;
        const DriverExport result = export_driver_package(
            [&](const std::vector<std::string>& argv, double seconds, const CommandOptions&) {
                seen = argv;
                timeout = seconds;
                // The folder must be there before the tool is started, as pnputil is given it as
                // its target.
                EXPECT_TRUE(fs::is_directory(folder)) << c.name;
                return c.pnputil(folder, argv);
            },
            "oem7.inf", folder);
        EXPECT_EQ(seen, (std::vector<std::string>{"pnputil", "/export-driver", "oem7.inf", folder.string()})) << c.name;
        EXPECT_EQ(timeout, 120) << c.name;
        EXPECT_EQ(result.ok, c.ok) << c.name;
        EXPECT_EQ(result.ends_backup, c.ends_backup) << c.name;
        // For a refused export the text takes one trimmed line of the tool's output: blank lines
        // before \"Access denied\" and the line \"more\" after it are dropped. Without output the
        // brackets are left out.
        EXPECT_EQ(result.failure, c.failure) << c.name;
        // The folder stays exactly when the export succeeded.
        EXPECT_EQ(fs::exists(folder), c.ok) << c.name;
    }
}

TEST(DriverExport, AFolderThatCannotBeMadeEndsTheBackupWithoutRunningPnputil) {
    test::TempDir dir;
    // A regular file stands where a parent folder is needed, so creating the folder must fail
    // whatever the user's rights.
    test::write_file(dir / "plain-file", "x");
    bool ran = false;
    const DriverExport result = export_driver_package(
        [&](const auto&, double, const CommandOptions&) {
            ran = true;
            return ToolResult::exited(0);
        },
        "oem1.inf", dir / "plain-file" / "A_oem1.inf");
    EXPECT_FALSE(ran);
    EXPECT_FALSE(result.ok);
    // A folder that can't be made ends the backup, unlike a refusal by pnputil, which costs a
    // single package.
    EXPECT_TRUE(result.ends_backup);
    EXPECT_TRUE(result.failure.starts_with("Cannot create the export folder for oem1.inf: ")) << result.failure;
}

}  // namespace
}  // namespace quorvane
