// What the Restore page reads of the backup folder and of an archive's
// metadata, as tables of cases.

#include "pages/backup_listing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/backup_test_zip.h"
#include "engine/restore_archive.h"
#include "support/temp_dir.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using json = nlohmann::ordered_json;

TEST(BackupListing, ZipNamesInAnyCaseInCodePointOrderFilesOrNot) {
    test::TempDir dir;
    for (const char* name : {"b.zip", "A.ZIP", "C.zip", "notes.txt", "old.zip.bak", "Mixed.Zip"})
        test::write_file(dir / name, "x");
    fs::create_directories(dir / "set.zip");
    const auto listing = list_backup_archives(dir.path().string());
    EXPECT_EQ(listing.outcome, BackupListing::Outcome::Listed);
    EXPECT_THAT(listing.names, ElementsAre("A.ZIP", "C.zip", "Mixed.Zip", "b.zip", "set.zip"));

    struct Case {
        std::optional<std::string> folder;
        BackupListing::Outcome outcome;
    };
    test::write_file(dir / "plain-file", "x");
    for (const auto& c :
         {Case{std::nullopt, BackupListing::Outcome::NoFolder}, Case{"", BackupListing::Outcome::NoFolder},
          Case{(dir / "missing").string(), BackupListing::Outcome::NoFolder},
          Case{(dir / "plain-file").string(), BackupListing::Outcome::Unreadable}}) {
        const auto other = list_backup_archives(c.folder);
        EXPECT_EQ(other.outcome, c.outcome) << c.folder.value_or("<none>");
        EXPECT_TRUE(other.names.empty());
    }
    fs::create_directories(dir / "empty");
    EXPECT_EQ(list_backup_archives((dir / "empty").string()).outcome, BackupListing::Outcome::Listed);
}

TEST(BackupListing, DetailsTakeTheDayFirstDateInTwelveHourFormAndAWholeCount) {
    struct Case {
        json metadata;
        std::string shown;  // "<date>|<count>", or the start of the error
    };
    const std::vector<Case> cases{
        {{{"creation_date", "25-12-2024 14:03:07"}, {"number_of_drivers", 3}}, "25-12-2024 02:03:07 PM|3"},
        {{{"creation_date", "01-01-2025 00:15:00"}, {"number_of_drivers", 1}}, "01-01-2025 12:15:00 AM|1"},
        {{{"creation_date", "31-01-2025 12:00:00"}}, "31-01-2025 12:00:00 PM|0"},
        {json::object(), "Unknown|0"},
        {{{"creation_date", "Unknown"}, {"number_of_drivers", 0}}, "Unknown|0"},
        {{{"creation_date", "2024-12-25 14:03:07"}}, "error:time data '2024-12-25 14:03:07'"},
        {{{"creation_date", "31-02-2025 10:00:00"}}, "error:time data"},
        {{{"creation_date", "25-12-2024 24:00:00"}}, "error:time data"},
        {{{"creation_date", 20241225}}, "error:creation_date is not text"},
        {{{"number_of_drivers", "3"}}, "error:number_of_drivers is not a whole number"},
        {{{"number_of_drivers", 2.5}}, "error:number_of_drivers"},
        {{{"number_of_drivers", -1}}, "error:number_of_drivers"},
        {{{"number_of_drivers", true}}, "error:number_of_drivers"},
        {{{"number_of_drivers", nullptr}}, "error:number_of_drivers"},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto details = backup_details(c.metadata, &error);
        const std::string shown = details ? details->date.toStdString() + "|" + std::to_string(details->drivers)
                                          : "error:" + error;
        EXPECT_THAT(shown, ::testing::StartsWith(c.shown)) << c.metadata.dump();
    }
}

TEST(BackupListing, DriverGroupsFallBackToUnknownAndOther) {
    const json metadata = json::parse(R"({"driver_names": [
        {"name": "Wi-Fi", "category": "Network"}, {"category": "Network"}, {"name": "Loose"},
        {"name": "Blank", "category": ""}, {"name": 7, "category": 8}, "not an object", {"name": "Wi-Fi", "category": "Network"}]})");
    const auto groups = restore_groups(metadata);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].category, "Network");
    EXPECT_THAT(groups[0].leaves, ElementsAre("Wi-Fi", "Unknown", "Wi-Fi"));
    EXPECT_EQ(groups[1].category, "Other");
    EXPECT_THAT(groups[1].leaves, ElementsAre("Loose", "Blank", "Unknown"));
    for (const char* odd : {R"({})", R"({"driver_names": {"a": 1}})", R"({"driver_names": null})"})
        EXPECT_TRUE(restore_groups(json::parse(odd)).empty()) << odd;
}

TEST(BackupListing, MetadataErrorsComeByKind) {
    test::TempDir dir;
    const std::string good = R"({"number_of_drivers": 0})";
    struct Case {
        const char* what;
        std::vector<test::ZipMember> members;
        MetadataErrorKind kind;
    };
    const std::vector<Case> cases{
        {"at the root", {{"metadata.json", good}}, MetadataErrorKind::None},
        {"in a subfolder", {{"sub/metadata.json", good}}, MetadataErrorKind::Missing},
        {"other letter case", {{"Metadata.JSON", good}}, MetadataErrorKind::Missing},
        {"a folder of that name", {{"metadata.json/", ""}}, MetadataErrorKind::Missing},
        {"no JSON", {{"metadata.json", "{\"number_of"}}, MetadataErrorKind::Invalid},
        {"no object", {{"metadata.json", "[1]"}}, MetadataErrorKind::Invalid},
        {"parent-folder member", {{"metadata.json", good}, {"../evil.inf", "x"}}, MetadataErrorKind::Unreadable},
    };
    for (const auto& c : cases) {
        const fs::path zip = dir / (std::string(c.what) + ".zip");
        test::write_zip(zip, c.members);
        MetadataError error;
        const auto metadata = read_backup_metadata(zip, &error);
        EXPECT_EQ(metadata.has_value(), c.kind == MetadataErrorKind::None) << c.what;
        EXPECT_EQ(error.kind, c.kind) << c.what << ": " << error.text;
    }
    test::write_file(dir / "not-a-zip.zip", "PK but not really");
    MetadataError error;
    EXPECT_FALSE(read_backup_metadata(dir / "not-a-zip.zip", &error));
    EXPECT_EQ(error.kind, MetadataErrorKind::Unreadable);
    EXPECT_FALSE(error.text.empty());
}

}  // namespace
}  // namespace quorvane
