/*
 * Runs DriverRestoreService against zip archives built in a temporary folder and checks what it
 * installs, reports and leaves behind. RestoreRun carries one run: a test sets its fields,
 * prepares the archive, calls run and reads back what the callbacks recorded. A lambda takes the
 * place of pnputil and answers from a table of exit codes. The metadata passed to run decides
 * which package belongs to a name, while the metadata.json inside the archive still has to be
 * present and parse. The RestoreArchive tests check how a mapping key becomes the name of a
 * package folder.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "engine/backup_service.h"
#include "engine/backup_test_zip.h"
#include "engine/restore_service.h"
#include "support/temp_dir.h"

namespace quorvane {
namespace {
namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Serves both as the archive's metadata.json and, parsed, as the metadata handed to run. Its one
// key, "A/oem1.inf", stands for the archive folder "A_oem1.inf", so a test that keeps this mapping
// has to pack its driver under that folder name.
const std::string kMeta = R"({"creation_date": "01-02-2026 10:00:00", "number_of_drivers": 1, "driver_names": [],
                              "driver_mapping": {"A/oem1.inf": ["A"]}})";

struct Event {
    std::string message, level, context;
};

// A restore run against a hand-made archive, with pnputil answered by a table.
struct RestoreRun {
    test::TempDir dir;
    // A name without an entry exits with 0, and -1 stands for a tool that could not be started.
    // The key is the bare file name, so packages that need different codes need different INF
    // names.
    std::map<std::string, int> exit_by_inf;  // file name of the INF -> exit code
    std::vector<std::string> installed;      // INF paths as pnputil saw them (relative to the temp parent)
    // Runs parallel to installed. The text is read during the install call because the unpacked
    // files are gone once the run returns.
    std::vector<std::string> installed_text;
    std::vector<Event> events;
    std::vector<int> progress, task_progress;
    std::vector<std::string> status;
    bool admin = true;
    std::optional<bool> restore_point;  // nothing: the setting is off
    UnzipLimits limits;
    // The service gets a pointer to this flag, so a callback can clear it in the middle of a run
    // to ask for a stop.
    std::atomic<bool> running{true};
    // Called from inside the faked pnputil, while the unpacked files still exist and can be looked
    // at.
    std::function<void()> on_install;

    fs::path zip() const { return dir / "Backups" / "backup.zip"; }
    fs::path temp_parent() const { return dir / "tmp"; }

    void make_zip(const std::vector<test::ZipMember>& members) {
        fs::create_directories(zip().parent_path());
        test::write_zip(zip(), members);
    }

    // The limits, and whether there is a restore point callback, are fixed when run is called, so
    // set them first; admin, the exit codes and on_install are read during the run. The recorded
    // lists are not cleared, so a second run on the same object would add to them.
    RestoreOutcome run(const std::vector<std::string>& names, const nlohmann::ordered_json& metadata) {
        fs::create_directories(temp_parent());
        DriverRestoreService::Options options;
        options.run_tool = [this](const std::vector<std::string>& argv, double timeout, const CommandOptions&) {
            EXPECT_EQ(timeout, 120);
            EXPECT_EQ(argv.at(0), "pnputil");
            EXPECT_EQ(argv.at(1), "/add-driver");
            EXPECT_EQ(argv.at(3), "/install");
            const fs::path inf = argv.at(2);
            // With position 0, rfind can match only at the start, so this demands that the INF
            // path begins with the temporary parent.
            EXPECT_EQ(inf.string().rfind(temp_parent().string(), 0), 0u) << inf;
            // At least one more folder lies between the parent and the package folder, so tests
            // compare the end of this path, such as "/A_oem1.inf/netA.inf".
            installed.push_back(inf.lexically_relative(temp_parent()).string());
            installed_text.push_back(test::read_file(inf));
            if (on_install) on_install();
            auto it = exit_by_inf.find(inf.filename().string());
            const int code = it == exit_by_inf.end() ? 0 : it->second;
            if (code == -1)
                return ToolResult::failed(std::make_exception_ptr(std::runtime_error("could not start pnputil")));
            return ToolResult::exited(code);
        };
        options.is_admin = [this] { return admin; };
        // An unset callback and one that returns false are different cases: the first skips the
        // restore point, the second reports that making it failed.
        if (restore_point) options.create_restore_point = [this] { return *restore_point; };
        options.log_event = [this](const std::string& m, const std::string& l, const std::string& c) {
            events.push_back({m, l, c});
        };
        options.temp_parent = temp_parent();
        options.limits = limits;
        options.running = &running;
        DriverRestoreService service(options);
        return service.run(names, zip(), metadata,
                           {[&](int p) { progress.push_back(p); }, [&](int p) { task_progress.push_back(p); },
                            [&](const std::string& s) { status.push_back(s); }});
    }

    // Nothing of the run stays: the temporary parent is empty, and the fixture
    // folder holds only the archive and that parent.
    void expect_nothing_left() const {
        EXPECT_TRUE(fs::is_empty(temp_parent()));
        std::vector<std::string> all;
        for (const auto& e : fs::recursive_directory_iterator(dir.path()))
            all.push_back(e.path().lexically_relative(dir.path()).string());
        // Directory iteration has no fixed order, so the names are sorted before they are compared
        // with a fixed list.
        std::sort(all.begin(), all.end());
        // The archive itself is in the list, so this check suits only runs for which backup.zip
        // exists.
        EXPECT_THAT(all, ElementsAre("Backups", "Backups/backup.zip", "tmp"));
    }
};

// The INF text ends with the folder name, so installed_text shows which package a file came from
// even when packages share file names.
std::vector<test::ZipMember> package(const std::string& folder, const std::string& inf = "pkg.inf") {
    return {{folder + "/" + inf, "[Version] " + folder}, {folder + "/drv.sys", "binary"}};
}

// Appending metadata.json last keeps the first package file in first place, which
// declare_first_member_size relies on.
std::vector<test::ZipMember> with_meta(std::vector<test::ZipMember> members, const std::string& meta = kMeta) {
    members.push_back({"metadata.json", meta});
    return members;
}

TEST(RestoreService, HostileArchivesAreRefusedAndNothingIsWrittenOutside) {
    struct Case {
        const char* label;
        std::vector<test::ZipMember> members;
        const char* error;
        UnzipLimits limits = {};
    };
    UnzipLimits small_ratio;
    // 4 MiB of zero bytes deflate to far less than a fiftieth of their size, so the zip bomb case
    // goes over this ratio.
    small_ratio.max_ratio = 50;
    UnzipLimits small_total;
    // The INF text "[Version] A_oem1.inf" alone takes 20 bytes, so an ordinary package already
    // exceeds this cap.
    small_total.max_total_bytes = 8;
    // In the first case, with one work folder under tmp, the three steps up would put evil.inf in
    // the fixture folder, where expect_nothing_left would list it.
    const std::vector<Case> cases = {
        {"parent escape", with_meta({{"A_oem1.inf/../../../evil.inf", "x"}}), "Unsafe member name"},
        {"symlink", with_meta({{"A_oem1.inf/pkg.inf", "/etc/passwd", S_IFLNK | 0777}}), "symbolic link"},
        {"device file", with_meta({{"A_oem1.inf/pkg.inf", "", S_IFCHR | 0600}}), "not a plain file"},
        {"no metadata", package("A_oem1.inf"), "no metadata.json"},
        {"broken metadata", with_meta(package("A_oem1.inf"), "{\"driver_mapping\": "), "not valid JSON"},
        {"metadata not an object", with_meta(package("A_oem1.inf"), "[1, 2]"), "does not hold a JSON object"},
        {"zip bomb", with_meta({{"A_oem1.inf/pkg.inf", std::string(4 << 20, '\0')}}), "zip bomb", small_ratio},
        {"over the size cap", with_meta(package("A_oem1.inf")), "size limit", small_total},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RestoreRun r;
        r.limits = c.limits;
        r.make_zip(c.members);
        // The metadata passed here is well formed in each case, so a refusal has to come from the
        // archive or from its own metadata.json.
        auto outcome = r.run({"A"}, nlohmann::ordered_json::parse(kMeta));
        EXPECT_FALSE(outcome.ok);
        EXPECT_THAT(outcome.error, StartsWith("Extraction failed: "));
        EXPECT_THAT(outcome.error, HasSubstr(c.error));
        EXPECT_TRUE(r.installed.empty());
        ASSERT_EQ(r.events.size(), 1u);
        EXPECT_EQ(r.events[0].level, "ERROR");
        EXPECT_EQ(r.events[0].context, "DriverRestoreWorker.run");
        r.expect_nothing_left();
    }
}

// Rewrites the unpacked size that the first member declares, in both headers.
void declare_first_member_size(const fs::path& zip, std::uint32_t size) {
    std::string bytes = test::read_file(zip);
    // Writes the size in little-endian order, as zip headers store it: 16 becomes the bytes 10 00
    // 00 00.
    auto patch = [&](std::size_t at) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((size >> (8 * i)) & 0xff);
    };
    // A failed ASSERT leaves only this helper, not the calling test, which would then go on with
    // an unpatched archive.
    ASSERT_EQ(bytes.compare(0, 4, "PK\x03\x04"), 0);
    // The unpacked size sits 22 bytes into a local file header and 24 bytes into a central
    // directory entry. Both copies are changed so that the headers agree with each other and only
    // the data contradicts them.
    patch(22);
    const auto central = bytes.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    patch(central + 24);
    test::write_file(zip, bytes);
}

TEST(RestoreService, AMemberThatUnpacksToMoreThanItDeclaresIsRefused) {
    RestoreRun r;
    // The member holds 1 MiB but will declare 16 bytes. A check of declared sizes would let it
    // pass, so the refusal has to come from counting the bytes as they are unpacked.
    r.make_zip(with_meta({{"A_oem1.inf/pkg.inf", std::string(1 << 20, 'x')}}));
    declare_first_member_size(r.zip(), 16);
    auto outcome = r.run({"A"}, nlohmann::ordered_json::parse(kMeta));
    EXPECT_FALSE(outcome.ok);
    EXPECT_THAT(outcome.error, StartsWith("Extraction failed: ")) << outcome.error;
    EXPECT_THAT(outcome.error, HasSubstr("unpacks to more than it declares"));
    EXPECT_TRUE(r.installed.empty());
    r.expect_nothing_left();
}

TEST(RestoreService, UnreadableArchivesAreRefused) {
    RestoreRun missing;
    fs::create_directories(missing.zip().parent_path());
    EXPECT_THAT(missing.run({"A"}, nlohmann::ordered_json::parse(kMeta)).error, HasSubstr("does not exist"));

    RestoreRun garbage;
    // The text opens with the signature of a local file header, so looking at the first four bytes
    // is not enough to reject it.
    test::write_file(garbage.zip(), "PK\x03\x04 this is not really a zip archive");
    EXPECT_THAT(garbage.run({"A"}, nlohmann::ordered_json::parse(kMeta)).error,
                HasSubstr("Not a readable zip archive"));
    garbage.expect_nothing_left();

    RestoreRun folder;
    // Creates a directory that bears the archive's name, so the path exists but cannot be read as
    // a file.
    fs::create_directories(folder.zip());
    EXPECT_THAT(folder.run({"A"}, nlohmann::ordered_json::parse(kMeta)).error, HasSubstr("not a file"));
}

TEST(RestoreService, MappingKeysThatLeadOutsideFindNoPackage) {
    RestoreRun r;
    auto members = with_meta(package("A_oem1.inf"));
    r.make_zip(members);
    auto meta = nlohmann::ordered_json::parse(kMeta);
    // The archive is in order here and only the keys lead astray. The names are mapped, so a key
    // that yields no package makes its name fail rather than be passed over.
    meta["driver_mapping"] = {{"../../outside/oem1.inf", {"Up"}},
                              {"../oem1.inf", {"Dots"}},
                              {"/etc", {"Root"}},
                              {"A\\x/oem1.inf", {"Slash"}}};
    auto outcome = r.run({"Up", "Dots", "Root", "Slash"}, meta);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(r.installed.empty());
    EXPECT_EQ(outcome.failed.size(), 4u);
    EXPECT_THAT(outcome.error, StartsWith("4 of 4 driver(s) could not be restored: Up: no driver package"));
    r.expect_nothing_left();
}

TEST(RestoreService, RestoresTheChosenPackagesOnce) {
    RestoreRun r;
    auto members = package("A_oem1.inf", "netA.inf");
    // The upper-case extension checks that an INF is found whatever the case of its suffix.
    for (auto& m : package("B_oem2.inf", "netB.INF")) members.push_back(m);
    for (auto& m : package("C_oem3.inf")) members.push_back(m);
    r.make_zip(with_meta(members));
    nlohmann::ordered_json meta = nlohmann::ordered_json::parse(kMeta);
    meta["driver_mapping"] = {{"A/oem1.inf", {"A"}}, {"B/oem2.inf", {"B"}}, {"C/oem3.inf", {"C"}}};

    // Collects names over both install calls. Both packages have a drv.sys, which the set keeps
    // once, and metadata.json must not turn up among the unpacked files.
    std::set<std::string> unpacked;
    r.on_install = [&] {
        for (const auto& e : fs::recursive_directory_iterator(r.temp_parent()))
            if (e.is_regular_file()) unpacked.insert(e.path().filename().string());
    };
    // A is chosen twice but installed once, and the repeat does not count in the total either:
    // progress runs 50, 100 for two names, not in thirds.
    auto outcome = r.run({"A", "B", "A"}, meta);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    ASSERT_EQ(r.installed.size(), 2u);
    EXPECT_THAT(r.installed[0], ::testing::EndsWith("/A_oem1.inf/netA.inf"));
    EXPECT_THAT(r.installed[1], ::testing::EndsWith("/B_oem2.inf/netB.INF"));
    EXPECT_EQ(r.installed_text[0], "[Version] A_oem1.inf");
    // C was not chosen, so its package was never unpacked.
    EXPECT_EQ(unpacked, (std::set<std::string>{"netA.inf", "netB.INF", "drv.sys"}));
    EXPECT_THAT(outcome.restored, ElementsAre("A", "B"));
    EXPECT_THAT(r.status, ElementsAre("Extracting backup files...", "Restoring: A...", "Restoring: B...",
                                      "Restoration Process Finished."));
    // The first 100 closes the extraction; after it each driver runs through 0, 50 and 100.
    EXPECT_THAT(r.task_progress, ElementsAre(100, 0, 50, 100, 0, 50, 100));
    EXPECT_THAT(r.progress, ElementsAre(50, 100));
    r.expect_nothing_left();
}

TEST(RestoreService, ExitCodesDecideWhatWasRestored) {
    RestoreRun r;
    std::vector<test::ZipMember> members;
    for (const char* f : {"A_oem1.inf", "B_oem2.inf", "C_oem3.inf", "D_oem4.inf", "E_oem5.inf"})
        for (auto& m : package(f, std::string(1, f[0]) + ".inf")) members.push_back(m);
    r.make_zip(with_meta(members));
    nlohmann::ordered_json meta = nlohmann::ordered_json::parse(kMeta);
    meta["driver_mapping"] = {{"A/oem1.inf", {"A"}},
                              {"B/oem2.inf", {"B"}},
                              {"C/oem3.inf", {"C"}},
                              {"D/oem4.inf", {"D"}},
                              {"E/oem5.inf", {"E"}}};
    // A has no entry and exits with 0. 3010 counts as restored but asks for a restart, while 259,
    // 2 and a tool that does not start count as failures.
    r.exit_by_inf = {{"B.inf", 3010}, {"C.inf", 259}, {"D.inf", 2}, {"E.inf", -1}};
    auto outcome = r.run({"A", "B", "C", "D", "E"}, meta);

    EXPECT_FALSE(outcome.ok);
    // The restart is reported even though the run as a whole failed, because B was installed.
    EXPECT_TRUE(outcome.reboot_required);
    EXPECT_THAT(outcome.trigger_drivers, ElementsAre("B"));
    EXPECT_THAT(outcome.restored, ElementsAre("A", "B"));
    ASSERT_EQ(outcome.failed.size(), 3u);
    EXPECT_THAT(outcome.failed[0], HasSubstr("no device took it"));
    EXPECT_THAT(outcome.error, StartsWith("3 of 5 driver(s) could not be restored: C: "));
    EXPECT_EQ(r.status.back(), "Restoration finished with errors.");
    ASSERT_EQ(r.events.size(), 3u);
    EXPECT_EQ(r.events[2].message, "Error installing E: could not start pnputil");
    EXPECT_EQ(r.events[2].level, "WARNING");
    EXPECT_EQ(r.events[2].context, "Driver Restore");
    // Failed drivers move the overall progress too: five names give steps of 20.
    EXPECT_THAT(r.progress, ElementsAre(20, 40, 60, 80, 100));
}

TEST(RestoreService, MappingRulesAndUnmappedNames) {
    RestoreRun r;
    auto members = package("Old_oem1.inf");
    for (auto& m : package("New_oem2.inf", "new.inf")) members.push_back(m);
    r.make_zip(with_meta(members));
    nlohmann::ordered_json meta = nlohmann::ordered_json::parse(kMeta);
    // Both keys claim A, and the order of insertion decides. This depends on ordered_json: a plain
    // json object sorts its keys, which would put "Old/oem1.inf" last and make it win.
    meta["driver_mapping"] = {{"Old/oem1.inf", {"A"}}, {"New/oem2.inf", {"A"}}};
    auto outcome = r.run({"A", "Skipped"}, meta);
    ASSERT_EQ(r.installed.size(), 1u);
    EXPECT_THAT(r.installed[0], ::testing::EndsWith("/New_oem2.inf/new.inf"));  // the later key wins
    // A name the backup kept no package for is passed over, not failed.
    EXPECT_TRUE(outcome.ok) << outcome.error;
    EXPECT_TRUE(outcome.failed.empty());
    EXPECT_THAT(outcome.restored, ElementsAre("A"));
    EXPECT_THAT(r.progress, ElementsAre(50));  // an unmapped name adds no overall progress

    RestoreRun none;
    none.make_zip(with_meta(package("A_oem1.inf")));
    // Metadata without a driver_mapping is no error. The names are still announced in the status,
    // but nothing is installed and the overall progress stays silent.
    auto no_mapping = none.run({"A", "B"}, nlohmann::ordered_json::object());
    EXPECT_TRUE(no_mapping.ok);
    EXPECT_TRUE(no_mapping.restored.empty());
    EXPECT_TRUE(none.installed.empty());
    EXPECT_TRUE(none.progress.empty());
    EXPECT_THAT(none.status, ElementsAre("Extracting backup files...", "Restoring: A...", "Restoring: B...",
                                         "Restoration Process Finished."));

    // Only a listed name can fail, and only listed names are counted.
    RestoreRun missing;
    missing.make_zip(with_meta(package("A_oem1.inf")));
    // Gone is mapped to a folder that the archive does not hold, while Builtin, chosen below, has
    // no mapping at all. Only Gone fails, and the error counts 1 of 2, not 1 of 3.
    meta["driver_mapping"] = {{"A/oem1.inf", {"A"}}, {"Gone/oem9.inf", {"Gone"}}};
    auto partly = missing.run({"A", "Builtin", "Gone"}, meta);
    EXPECT_FALSE(partly.ok);
    EXPECT_THAT(partly.restored, ElementsAre("A"));
    EXPECT_THAT(partly.error, StartsWith("1 of 2 driver(s) could not be restored: Gone: "));
}

TEST(RestoreService, EmptySelectionAndStop) {
    RestoreRun empty;
    empty.make_zip(with_meta(package("A_oem1.inf")));
    auto outcome = empty.run({}, nlohmann::ordered_json::parse(kMeta));
    EXPECT_TRUE(outcome.ok);
    EXPECT_THAT(empty.task_progress, ElementsAre(100));
    EXPECT_EQ(empty.status.back(), "No drivers selected.");

    RestoreRun stop;
    std::vector<test::ZipMember> members;
    for (const char* f : {"A_oem1.inf", "B_oem2.inf", "C_oem3.inf"})
        for (auto& m : package(f)) members.push_back(m);
    stop.make_zip(with_meta(members));
    nlohmann::ordered_json meta = nlohmann::ordered_json::parse(kMeta);
    meta["driver_mapping"] = {{"A/oem1.inf", {"A"}}, {"B/oem2.inf", {"B"}}, {"C/oem3.inf", {"C"}}};
    // The flag drops while A is being installed. That install is completed, and B and C are not
    // started.
    stop.on_install = [&] { stop.running = false; };
    auto stopped = stop.run({"A", "B", "C"}, meta);
    // A stop is not an error: the outcome stays ok and the closing status is that of a full run.
    EXPECT_TRUE(stopped.ok);
    EXPECT_EQ(stop.installed.size(), 1u);
    EXPECT_EQ(stop.status.back(), "Restoration Process Finished.");
    stop.expect_nothing_left();
}

TEST(RestoreService, NeedsAdministratorRightsAndGoesOnWithoutRestorePoint) {
    RestoreRun user;
    user.admin = false;
    user.make_zip(with_meta(package("A_oem1.inf")));
    auto refused = user.run({"A"}, nlohmann::ordered_json::parse(kMeta));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "Administrator privileges required.");
    EXPECT_TRUE(user.installed.empty());
    user.expect_nothing_left();

    RestoreRun no_point;
    // With false the callback exists and reports failure, which costs one warning but does not
    // hold up the installation.
    no_point.restore_point = false;
    no_point.make_zip(with_meta(package("A_oem1.inf")));
    auto outcome = no_point.run({"A"}, nlohmann::ordered_json::parse(kMeta));
    EXPECT_TRUE(outcome.ok) << outcome.error;
    ASSERT_EQ(no_point.events.size(), 1u);
    EXPECT_EQ(no_point.events[0].message, "Warning: Could not create restore point. Proceeding with installation...");
    EXPECT_EQ(no_point.events[0].context, "Restore Point Creator");
}

// A key has the form group/file, and its single slash becomes an underscore. An empty group is
// accepted and gives "_oem1.inf"; a missing or second slash, a dot group, an empty file part, a
// colon or a backslash gives no folder.
TEST(RestoreArchive, PackageFolderOfAMappingKey) {
    EXPECT_EQ(package_folder_for_key("Intel_ Wi-Fi/oem12.inf"), "Intel_ Wi-Fi_oem12.inf");
    EXPECT_EQ(package_folder_for_key("/oem1.inf"), "_oem1.inf");
    for (const char* key : {"", "oem1.inf", "a/b/oem1.inf", "../oem1.inf", "./oem1.inf", "a/", "C:/x", "a\\b/oem1.inf"})
        EXPECT_EQ(package_folder_for_key(key), std::nullopt) << key;
}

// Ties the two sides together: the group name made at backup time has to survive
// package_folder_for_key at restore time. Replacement goes character by character, so the six
// signs after the c in the second case become six underscores. "." and ".." are replaced because
// "../oem3.inf" would be refused as a key, while "..." is an ordinary name and stays.
TEST(RestoreArchive, EveryBackupGroupNameGivesAKeyTheRestoreFinds) {
    const struct {
        const char* name;
        const char* group;
    } cases[] = {{"Intel: Wi-Fi 6", "Intel_ Wi-Fi 6"},
                 {"a\\b/c*?\"<>|", "a_b_c______"},
                 {".", "_"},
                 {"..", "__"},
                 {"Tab\tName\x7f", "Tab_Name_"},
                 {"...", "..."},
                 {"", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(backup_group_name(c.name), c.group) << c.name;
        EXPECT_EQ(package_folder_for_key(backup_group_name(c.name) + "/oem3.inf"), std::string(c.group) + "_oem3.inf")
            << c.name;
    }
}

}  // namespace
}  // namespace quorvane
