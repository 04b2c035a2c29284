/*
 * Checks the unpacking rules of SafeZip in the two stages a caller goes through. open refuses an
 * archive for its member names, repeated names or number of entries, before a destination is
 * involved. extract then applies the size cap to the members that the filter selects and refuses
 * to write over what is already in the folder. Both return a false value on refusal and describe
 * it in UnzipError.
 */
#include "engine/safe_unzip.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/driver_packages.h"
#include "support/temp_dir.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

// Every archive the program unpacks (driver packages, CAB listings, backups)
// goes through this one rule; a refused name stops the archive before anything
// is written.
TEST(SafeUnzip, OneMemberNameRuleForEveryArchive) {
    struct Case {
        std::string name;
        std::string reason;  // empty: accepted
        std::string lands;   // where an accepted member is written
    };
    // The rule judges the parts of a name, not where the path ends up: "inf/../good.inf" would
    // stay inside the folder and is still refused. A backslash separates parts just like a slash,
    // so "drivers\net\e1d.inf" lands in drivers/net. "..." is neither "." nor ".." and passes as
    // an ordinary name.
    const Case cases[] = {
        {"../evil.inf", "\"..\" path part", ""},
        {"..\\evil.inf", "\"..\" path part", ""},
        {"inf/../../evil.inf", "\"..\" path part", ""},
        {"a\\..\\..\\evil.inf", "\"..\" path part", ""},
        {"inf/../good.inf", "\"..\" path part", ""},
        {"A_oem1.inf/./pkg.inf", "\".\" path part", ""},
        {"a//b.inf", "empty path part", ""},
        {"/tmp/evil.inf", "absolute path", ""},
        {"\\Windows\\evil.inf", "absolute path", ""},
        {"C:/evil.inf", "drive or stream form", ""},
        {"C:evil.inf", "drive or stream form", ""},
        {"file.inf:stream", "drive or stream form", ""},
        {"tab\there.inf", "control character in the name", ""},
        {"bell\x7f.inf", "control character in the name", ""},
        {"good.inf", "", "good.inf"},
        {"sub/", "", "sub"},
        {"Intel_ Wi-Fi_oem12.inf/pkg.inf", "", "Intel_ Wi-Fi_oem12.inf/pkg.inf"},
        {"drivers\\net\\e1d.inf", "", "drivers/net/e1d.inf"},
        {"...", "", "..."},
        {"caf\xc3\xa9.inf", "", "caf\xc3\xa9.inf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unsafe_member_reason(c.name), c.reason);

        test::TempDir dir;
        const fs::path zip = dir / "a.zip";
        // A harmless member comes first, so open has to check the whole list and not just its
        // first entry. "sub/" names a directory and therefore gets no content.
        test::write_zip_raw(zip, {{"first.inf", "[Version]"}, {c.name, c.lands.ends_with("sub") ? "" : "x"}});
        UnzipError error;
        auto archive = SafeZip::open(zip, {}, &error);
        if (!c.reason.empty()) {
            // The archive is already refused by open, so there is no object left on which extract
            // could be called.
            ASSERT_FALSE(archive);
            EXPECT_EQ(error.fault, UnzipFault::UnsafeName);
            EXPECT_EQ(error.member, c.name);
            EXPECT_NE(error.text.find(c.reason), std::string::npos) << error.text;
            continue;
        }
        ASSERT_TRUE(archive) << error.text;
        const fs::path dest = dir / "out";
        fs::create_directories(dest);
        ASSERT_TRUE(archive->extract(dest, {}, &error)) << error.text;
        EXPECT_TRUE(fs::exists(dest / c.lands));
        EXPECT_TRUE(fs::exists(dest / "first.inf"));
    }
    // The empty name is tried on the function alone, without an archive around it.
    EXPECT_EQ(unsafe_member_reason(""), "empty name");
}

TEST(SafeUnzip, RepeatsSizesAndExistingFilesAreRefused) {
    test::TempDir dir;
    UnzipError error;

    // The two spellings name one file once "\" separates parts.
    test::write_zip_raw(dir / "twice.zip", {{"a/b.inf", "1"}, {"a\\b.inf", "2"}});
    EXPECT_FALSE(SafeZip::open(dir / "twice.zip", {}, &error));
    EXPECT_EQ(error.fault, UnzipFault::Duplicate);

    test::write_zip_raw(dir / "many.zip", {{"a.inf", "1"}, {"b.inf", "2"}, {"c.inf", "3"}});
    UnzipLimits two_entries;
    // Three members against a limit of two.
    two_entries.max_entries = 2;
    EXPECT_FALSE(SafeZip::open(dir / "many.zip", two_entries, &error));
    EXPECT_EQ(error.fault, UnzipFault::TooMany);

    // The cap counts only what is unpacked: a filter that leaves the big member out passes.
    test::write_zip_raw(dir / "big.zip",
                        {{"keep/a.inf", std::string(4000, 'a')}, {"skip/b.sys", std::string(4000, 'b')}});
    UnzipLimits small;
    // The two members hold 4000 bytes each: together 8000, over the cap, while keep/a.inf alone
    // stays below it.
    small.max_total_bytes = 6000;
    // open succeeds although the contents exceed the cap, because it cannot know yet which members
    // the filter will select.
    auto big = SafeZip::open(dir / "big.zip", small, &error);
    ASSERT_TRUE(big) << error.text;
    fs::create_directories(dir / "all");
    EXPECT_FALSE(big->extract(dir / "all", {}, &error));
    EXPECT_EQ(error.fault, UnzipFault::TooLarge);
    // The first member alone would have fitted under the cap, yet it must not be left behind when
    // the whole selection is too large.
    EXPECT_TRUE(fs::is_empty(dir / "all"));
    fs::create_directories(dir / "some");
    // The same archive object can be used again after a refused extract.
    EXPECT_TRUE(big->extract(
        dir / "some", [](const SafeZip::Member& m) { return m.name.starts_with("keep/"); }, &error))
        << error.text;
    EXPECT_TRUE(fs::exists(dir / "some" / "keep" / "a.inf"));
    EXPECT_FALSE(fs::exists(dir / "some" / "skip"));

    // A file already in the folder, or a link planted there, is never written through.
    test::write_file(dir / "planted" / "target.txt", "keep me");
    fs::create_directories(dir / "again");
    fs::create_symlink(dir / "planted" / "target.txt", dir / "again" / "a.inf");
    // many.zip was refused above only because of the limit of two; with the default limits it
    // opens. Its first member, a.inf, has the name of the planted link.
    auto small_zip = SafeZip::open(dir / "many.zip", {}, &error);
    ASSERT_TRUE(small_zip);
    EXPECT_FALSE(small_zip->extract(dir / "again", {}, &error));
    EXPECT_EQ(error.member, "a.inf");
    // Following the link would have replaced this text with "1".
    EXPECT_EQ(test::read_file(dir / "planted" / "target.txt"), "keep me");
    test::write_file(dir / "existing" / "a.inf", "mine");
    EXPECT_FALSE(small_zip->extract(dir / "existing", {}, &error));
    // An ordinary file in the way is refused like the link, as a write fault, and keeps its
    // content.
    EXPECT_EQ(error.fault, UnzipFault::Write);
    EXPECT_EQ(test::read_file(dir / "existing" / "a.inf"), "mine");
}

}  // namespace
}  // namespace quorvane
