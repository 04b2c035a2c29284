/*
 * Runs driver backups with a fake in place of pnputil and checks what comes out. A test hands
 * drivers to the service, the fake answers each export by writing small files, and the service
 * packs them with a metadata.json into a zip. The tests then read that zip back, together with the
 * status texts and progress values collected through the callbacks. Several failure tests also
 * check that the backup and temporary folders end up empty. The last two tests call the archive
 * functions directly, without the service.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <iomanip>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/backup_archive.h"
#include "engine/backup_service.h"
#include "engine/backup_test_zip.h"
#include "support/temp_dir.h"

namespace quorvane {
namespace {
namespace fs = std::filesystem;
using test::drv;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// pnputil /export-driver stand-in: writes `files_per_inf` files for each INF, or fails.
struct FakeExport {
    // The total per INF, pkg.inf included: 4 gives pkg.inf and file1.sys to file3.sys. An INF that
    // is not listed gets 3 files.
    std::map<std::string, int> files_per_inf;
    // An INF that is not listed exits with 0. Lookups are case-sensitive, so oem1.inf and OEM1.INF
    // are different keys.
    std::map<std::string, int> exit_codes;
    std::vector<std::vector<std::string>> calls;

    // The returned function holds a pointer to this object, so the FakeExport must outlive the
    // service that uses it. It expects the INF name as argument 2 and the target folder as
    // argument 3.
    ToolRunner fn() {
        return [this](const std::vector<std::string>& argv, double timeout, const CommandOptions&) {
            // Recorded before the exit code is looked up, so refused exports appear in `calls` as
            // well.
            calls.push_back(argv);
            EXPECT_EQ(timeout, 120);
            const std::string& inf = argv.at(2);
            const int code = exit_codes.count(inf) ? exit_codes[inf] : 0;
            if (code != 0) return ToolResult::exited(code, "", "export refused");
            const int count = files_per_inf.count(inf) ? files_per_inf[inf] : 3;
            const fs::path folder = argv.at(3);
            test::write_file(folder / "pkg.inf", "[Version]\n" + inf);
            for (int i = 1; i < count; ++i) test::write_file(folder / ("file" + std::to_string(i) + ".sys"), inf);
            return ToolResult::exited(0);
        };
    }
};

// Everything one backup needs, plus what it reported. The temporary parent is created here, but
// the backup root is left for the service to create, which lets tests put something else in its
// place.
struct BackupRun {
    test::TempDir dir;
    FakeExport pnputil;
    std::vector<int> progress;
    std::vector<std::string> status;
    // Numbers for the archive name, handed out in order; the last one repeats once the list is
    // used up. The list must not be empty.
    std::vector<int> numbers{417};

    fs::path backup_root() const { return dir / "Backups"; }
    fs::path temp_parent() const { return dir / "tmp"; }

    BackupOutcome run(const std::vector<BackupDriver>& drivers) {
        fs::create_directories(temp_parent());
        std::size_t drawn = 0;
        // With {500, 500, 731} the draws give 500, 500, 731 and then 731 for good, because the
        // index stops at 2. `drawn` is captured by reference and is declared before the service,
        // so it outlives it.
        DriverBackupService service(
            {pnputil.fn(), temp_parent(), {}, [&] { return numbers.at(std::min(drawn++, numbers.size() - 1)); }});
        return service.run(drivers, backup_root(),
                           {[&](int p) { progress.push_back(p); }, [&](const std::string& s) { status.push_back(s); }});
    }
    // The ordered JSON type keeps the keys in file order, and its values compare directly with the
    // ordered literals in the tests.
    nlohmann::ordered_json metadata(const BackupOutcome& outcome) const {
        return nlohmann::ordered_json::parse(test::zip_member_text(outcome.archive_path, "metadata.json"));
    }
};

std::string today(const char* pattern) {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    std::ostringstream out;
    out << std::put_time(&tm, pattern);
    return out.str();
}

// The two spellings of oem12.inf stay separate groups, so there are two exports and two mapping
// entries. The inbox driver is skipped for export yet still listed by name, while the driver
// without an INF is not listed: 3 names, 2 packages.
TEST(BackupService, GroupsByExactInfNameAndNamesWhatItSkips) {
    BackupRun r;
    auto outcome = r.run({drv("Wi-Fi Adapter", "oem12.inf", "Network"), drv("Wi-Fi Adapter 2", "OEM12.INF", "Network"),
                          drv("Inbox Mouse", "msmouse.inf", "Mouse"), drv("No Inf", std::nullopt, "Other")});
    ASSERT_TRUE(outcome.ok) << outcome.error;
    // Built-in drivers have no package to keep: passing them over leaves the backup complete.
    EXPECT_TRUE(outcome.complete()) << outcome.error;
    EXPECT_EQ(outcome.error, "");
    // The driver without an INF is not part of this count; only msmouse.inf is named.
    EXPECT_EQ(r.status.front(), "Skipped 1 driver(s) with unexpected INF name(s): msmouse.inf");
    EXPECT_THAT(r.status,
                ElementsAre(r.status.front(), "Exporting drivers...", "Creating archive...", "Finalizing..."));
    EXPECT_EQ(r.pnputil.calls.size(), 2u);
    EXPECT_EQ(outcome.archive_path,
              fs::absolute(r.backup_root() / ("BackupDrivers-" + today("%d.%m.%Y") + "-417.zip")));

    auto meta = r.metadata(outcome);
    EXPECT_EQ(meta["number_of_drivers"], 3);
    EXPECT_EQ(meta["unique_inf_count"], 2);
    EXPECT_EQ(meta["driver_mapping"].size(), 2u);
    EXPECT_EQ(meta["driver_mapping"]["Wi-Fi Adapter/oem12.inf"], nlohmann::ordered_json({"Wi-Fi Adapter"}));
    // Index 2 shows that names keep the order of the input and that a skipped driver stays in the
    // list.
    EXPECT_EQ(meta["driver_names"][2], nlohmann::ordered_json({{"name", "Inbox Mouse"}, {"category", "Mouse"}}));
    // The temporary export folder is gone.
    EXPECT_TRUE(fs::is_empty(r.temp_parent()));
}

// Both drivers share oem3.inf, so there is one export, named after the first of them. Characters
// unfit for a folder name become underscores: "Port: A/B" turns into "Port_ A_B". The original
// name is kept in the metadata values.
TEST(BackupService, ArchiveHoldsExportFoldersThenMetadataInItsExactForm) {
    BackupRun r;
    r.pnputil.files_per_inf = {{"oem3.inf", 2}};
    auto outcome = r.run({drv("Port: A/B", "oem3.inf", std::nullopt), drv("Caf\xc3\xa9 Audio", "oem3.inf", "Audio")});
    ASSERT_TRUE(outcome.complete()) << outcome.error;

    auto names = test::zip_member_names(outcome.archive_path);
    ASSERT_EQ(names.size(), 3u);
    // Compared as a set because the order of the two exported files is left open; only
    // metadata.json has a fixed place, the last.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.begin() + 2),
              (std::set<std::string>{"Port_ A_B_oem3.inf/pkg.inf", "Port_ A_B_oem3.inf/file1.sys"}));
    EXPECT_EQ(names.back(), "metadata.json");
    for (const auto& n : names) EXPECT_EQ(test::zip_member_method(outcome.archive_path, n), ZIP_CM_DEFLATE) << n;

    std::string text = test::zip_member_text(outcome.archive_path, "metadata.json");
    auto meta = nlohmann::ordered_json::parse(text);
    // The clock value cannot be known beforehand, so it is taken from the file and put into the
    // expected text; its form is checked separately at the end.
    const std::string date = meta["creation_date"];
    EXPECT_EQ(text,
              "{\n"
              "    \"creation_date\": \"" +
                  date +
                  "\",\n"
                  "    \"number_of_drivers\": 2,\n"
                  "    \"unique_inf_count\": 1,\n"
                  "    \"driver_names\": [\n"
                  "        {\n"
                  "            \"name\": \"Port: A/B\",\n"
                  "            \"category\": null\n"
                  "        },\n"
                  "        {\n"
                  "            \"name\": \"Caf\\u00e9 Audio\",\n"
                  "            \"category\": \"Audio\"\n"
                  "        }\n"
                  "    ],\n"
                  "    \"driver_mapping\": {\n"
                  "        \"Port_ A_B/oem3.inf\": [\n"
                  "            \"Port: A/B\",\n"
                  "            \"Caf\\u00e9 Audio\"\n"
                  "        ]\n"
                  "    }\n"
                  "}");
    // Day-month-year with a 24-hour clock.
    EXPECT_THAT(date, ::testing::MatchesRegex("[0-3][0-9]-[01][0-9]-20[0-9][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9]"));
}

TEST(BackupService, ProgressCoversExportThenArchiveFiles) {
    BackupRun r;
    r.pnputil.files_per_inf = {{"oem1.inf", 4}, {"oem2.inf", 3}, {"oem3.inf", 3}};
    auto outcome = r.run({drv("A", "oem1.inf", "X"), drv("B", "oem2.inf", "X"), drv("C", "oem3.inf", "X")});
    ASSERT_TRUE(outcome.complete()) << outcome.error;
    // Exports fill the first 50 points: 1/3, 2/3 and 3/3 of 50 round down to 16, 33 and 50. The 4
    // + 3 + 3 = 10 files then share 40 points, 4 each, from 54 to 90. The final 100 comes with the
    // end of the run.
    EXPECT_THAT(r.progress, ElementsAreArray({16, 33, 50, 54, 58, 62, 66, 70, 74, 78, 82, 86, 90, 100}));
}

TEST(BackupService, FailsWithoutUsableInfAndLeavesNothing) {
    BackupRun r;
    auto outcome = r.run({drv("Inbox", "machine.inf", "System"), drv("None", std::nullopt, "Other")});
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, "No valid INF files selected.");
    EXPECT_TRUE(r.pnputil.calls.empty());
    // is_empty() throws for a missing path, so this also shows that the backup folder had already
    // been created when the run gave up.
    EXPECT_TRUE(fs::is_empty(r.backup_root()));
    EXPECT_TRUE(fs::is_empty(r.temp_parent()));
}

// Separates `ok` from `complete()`. If one of two packages fails, the archive is still made and
// `ok` is true, but the result is not complete. If the only package fails, there is no archive and
// `ok` is false.
TEST(BackupService, FailedExportIsReportedNotHidden) {
    {
        BackupRun r;
        r.pnputil.exit_codes = {{"oem2.inf", 5}};
        auto outcome = r.run({drv("A", "oem1.inf", "X"), drv("B", "oem2.inf", "X")});
        ASSERT_TRUE(outcome.ok);
        EXPECT_FALSE(outcome.complete());
        EXPECT_THAT(outcome.failed_exports, ElementsAre("B (oem2.inf): pnputil exit code 5 (export refused)"));
        EXPECT_THAT(outcome.error, ::testing::StartsWith("Backup incomplete: 1 driver package(s) could not be exported "
                                                         "(B (oem2.inf): pnputil exit code 5"));
        auto meta = r.metadata(outcome);
        // A failed package is left out of both the count and the mapping, so the metadata
        // describes only what the archive holds.
        EXPECT_EQ(meta["unique_inf_count"], 1);
        EXPECT_FALSE(meta["driver_mapping"].contains("B/oem2.inf"));
    }
    {
        BackupRun r;
        r.pnputil.exit_codes = {{"oem1.inf", 1}};
        // Two drivers on one INF make one export, and its failure names both of them.
        auto outcome = r.run({drv("A", "oem1.inf", "X"), drv("A2", "oem1.inf", "X")});
        EXPECT_FALSE(outcome.ok);
        EXPECT_THAT(outcome.error, ::testing::StartsWith("No driver could be exported: A, A2 (oem1.inf): "));
        EXPECT_TRUE(fs::is_empty(r.backup_root()));
    }
}

TEST(BackupService, UnusableBackupFolderIsAClearError) {
    BackupRun r;
    // A plain file at this path makes it impossible to create the folder.
    test::write_file(r.backup_root(), "a file where the folder should be");
    auto outcome = r.run({drv("A", "oem1.inf", "X")});
    EXPECT_FALSE(outcome.ok);
    EXPECT_THAT(outcome.error, ::testing::StartsWith("Cannot create the backup folder "));
    // The folder is prepared before the first export, so no pnputil call is wasted on a backup
    // that has nowhere to go.
    EXPECT_TRUE(r.pnputil.calls.empty());

    DriverBackupService service({r.pnputil.fn(), r.temp_parent(), {}, {}});
    EXPECT_EQ(service.run({drv("A", "oem1.inf", "X")}, "").error, "No backup folder is set.");
}

TEST(BackupService, ExportTimeOutEndsTheRun) {
    BackupRun r;
    // Built by hand because BackupRun::run() always uses the fake export. The time-out arrives as
    // an exception stored in the result, not as one thrown from the runner.
    DriverBackupService service({[](const std::vector<std::string>& argv, double timeout, const CommandOptions&) {
                                     return ToolResult::failed(std::make_exception_ptr(CommandTimeout(argv, timeout)));
                                 },
                                 r.temp_parent(),
                                 {},
                                 {}});
    fs::create_directories(r.temp_parent());
    auto outcome = service.run({drv("A", "oem1.inf", "X")}, r.backup_root());
    EXPECT_FALSE(outcome.ok);
    // A time-out has its own message, unlike a non-zero exit code, which would give "No driver
    // could be exported" here.
    EXPECT_EQ(outcome.error, "Exporting oem1.inf timed out after 120 seconds.");
    EXPECT_TRUE(fs::is_empty(r.backup_root()));
    EXPECT_TRUE(fs::is_empty(r.temp_parent()));
}

TEST(BackupService, NeverReplacesAnExistingArchive) {
    BackupRun r;
    // The first two draws meet the name already taken, the third gives the free 731. The service
    // therefore has to draw again more than once.
    r.numbers = {500, 500, 731};
    const fs::path taken = r.backup_root() / ("BackupDrivers-" + today("%d.%m.%Y") + "-500.zip");
    test::write_file(taken, "earlier backup");
    auto outcome = r.run({drv("A", "oem1.inf", "X")});
    ASSERT_TRUE(outcome.complete()) << outcome.error;
    EXPECT_EQ(outcome.archive_path.filename(), "BackupDrivers-" + today("%d.%m.%Y") + "-731.zip");
    EXPECT_EQ(test::read_file(taken), "earlier backup");
    // Only the two archives: no temporary file stays behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(r.backup_root()), fs::directory_iterator()), 2);
}

TEST(BackupArchive, FailedWriteLeavesNoPartialArchive) {
    test::TempDir dir;
    test::write_file(dir / "root" / "a" / "big.bin", std::string(1 << 20, 'x'));
    fs::create_directories(dir / "out");
    // The name callback ignores its argument and always gives the same name, which is enough
    // because the output folder starts empty.
    auto result = write_backup_archive(
        dir / "root", dir / "out", [](int) { return "Backup.zip"; },
        [&] {
            // The file vanishes between listing and writing.
            fs::remove(dir / "root" / "a" / "big.bin");
            // The metadata callback is the test's way in: it runs after the files were listed, so
            // the removed file is still expected when writing starts.
            return nlohmann::ordered_json::object();
        });
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
    // Neither the finished name nor a temporary file may remain after the failure.
    EXPECT_TRUE(fs::is_empty(dir / "out"));
}

TEST(BackupArchive, WalksFilesOfAFolderBeforeItsSubfolders) {
    test::TempDir dir;
    test::write_file(dir / "g" / "sub" / "deep.sys", "1");
    test::write_file(dir / "g" / "top.inf", "2");
    test::write_file(dir / "root.txt", "3");
    fs::create_directories(dir / "empty");
    // By plain name order "sub" would come before "top.inf", so this result shows that files go
    // first at each level. Paths are relative to the root with forward slashes, and the empty
    // folder gives no entry.
    EXPECT_THAT(list_backup_files(dir.path()), ElementsAre("root.txt", "g/top.inf", "g/sub/deep.sys"));
}

}  // namespace
}  // namespace quorvane
