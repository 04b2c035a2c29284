// The installer against the simulated pnputil and expand, on packages built
// for each test.
#include <gtest/gtest.h>

#include <zip.h>

#include "engine/installer_service.h"
#include "support/driver_packages.h"
#include "support/sim_root.h"
#include "support/temp_dir.h"
#include "update_records_fixture.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Devices of the sample machine.
const std::string WIFI_ID = "PCI\\VEN_8086&DEV_2723&SUBSYS_00848086&REV_1A\\4&1D5B2C7E&0&00E4";
// The part of the device id before its last backslash. INF files are built for this id, while
// records and version lookups use the full one.
const std::string WIFI_HWID = "PCI\\VEN_8086&DEV_2723&SUBSYS_00848086&REV_1A";

// Fixture that runs one package at a time through the installer and checks the outcome on the
// simulated machine. Failures come in two forms: a package refused for its digest, type or archive
// entries throws `InstallError`, while a failing tool or a package with nothing to install returns
// a result with `success` false and a `fail_reason`. Tests also look at the recorded tool calls
// and at `temp_parent`, which must be empty again after an archive was handled.
class Installer : public ::testing::Test {
protected:
    void SetUp() override {
        sim.activate();
        // Archives are unpacked below this folder, which belongs to the test alone, so leftovers
        // are easy to detect.
        installer.temp_parent = temp_parent.path();
        installer.log_cb = [this](const std::string& m, const std::string& l) { logs.emplace_back(l, m); };
    }

    fs::path package(const std::string& name) { return work / name; }
    // The record carries the SHA256 of the file as it is now. Call this after the last write to
    // the file, or verification will refuse the package.
    json record_for(const fs::path& file) { return test::package_record(file, WIFI_ID, "Wi-Fi", "99.1.0.0"); }
    InstallResult install(const json& record, const fs::path& file) {
        return installer.install_driver(test::as_record(record), file);
    }

    // The version the simulated machine reports for the Wi-Fi device, empty when the device is not
    // there.
    std::string wifi_version() const {
        // Kept in a local because the loop walks a part of it; looping over a part of the
        // temporary would leave a dangling reference.
        const json machine = sim.machine();
        for (const auto& d : machine["devices"])
            if (d.value("device_id", "") == WIFI_ID) return d.value("driver_version", "");
        return {};
    }
    bool logged(const std::string& level, const std::string& text) const {
        for (const auto& [l, m] : logs)
            if (l == level && m.find(text) != std::string::npos) return true;
        return false;
    }
    bool temp_parent_empty() const { return fs::is_empty(temp_parent.path()); }

    test::SimRoot sim;
    test::TempDir work;
    test::TempDir temp_parent;
    InstallerService installer;
    std::vector<std::pair<std::string, std::string>> logs;
};

TEST_F(Installer, InfPackageIsAddedAndRaisesTheDeviceVersion) {
    const fs::path inf = package("wifi.inf");
    test::write_file(inf, test::driver_inf_text(WIFI_HWID, "99.1.0.0"));
    const InstallResult result = install(record_for(inf), inf);
    ASSERT_TRUE(result.success) << result.fail_reason.value_or("");
    ASSERT_TRUE(result.oem_name);
    EXPECT_TRUE(result.oem_name->starts_with("oem"));
    EXPECT_FALSE(result.reboot_required);
    EXPECT_EQ(wifi_version(), "99.1.0.0");
    const auto calls = sim.invocations();
    ASSERT_FALSE(calls.empty());
    // The last recorded call must have exactly these arguments, with the INF given as an absolute
    // path.
    EXPECT_EQ(calls.back()["args"], json({"/add-driver", fs::absolute(inf).string(), "/install"}));
}

// Runs one INF install per simulated exit code. Codes 259 and 3010 count as success with a
// warning, and 3010 also asks for a restart; 1 and 5 are failures.
TEST_F(Installer, PnputilExitCodesDecideTheOutcome) {
    struct Case {
        json knob;
        bool success;
        bool reboot;
        std::string reason_or_warning;
    };
    const std::vector<Case> cases{
        {{{"mode", "staged"}}, true, false, "(Code 259)"},
        {{{"mode", "reboot"}}, true, true, "(Code 3010)"},
        {{{"mode", "fail"}, {"exit_code", 1}, {"message", "Failed"}}, false, false, "pnputil exit code 1. Failed"},
        {{{"mode", "fail"}, {"exit_code", 5}, {"message", ""}}, false, false, "pnputil exit code 5. "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.knob.dump());
        // Cleared for each case, or a warning from an earlier case could satisfy the check below.
        logs.clear();
        sim.set_knob("add_driver", c.knob);
        const fs::path inf = package("wifi.inf");
        test::write_file(inf, test::driver_inf_text(WIFI_HWID, "99.2.0.0"));
        const InstallResult result = install(record_for(inf), inf);
        EXPECT_EQ(result.success, c.success);
        EXPECT_EQ(result.reboot_required, c.reboot);
        if (c.success) {
            EXPECT_TRUE(logged("warning", c.reason_or_warning));
            EXPECT_FALSE(result.fail_reason);
        } else {
            ASSERT_TRUE(result.fail_reason);
            // Compared as a prefix, so further text after the tool's own message is accepted.
            EXPECT_TRUE(result.fail_reason->starts_with(c.reason_or_warning)) << *result.fail_reason;
            EXPECT_FALSE(result.oem_name);
        }
    }
}

TEST_F(Installer, DigestIsCheckedBeforeAnythingRuns) {
    const fs::path inf = package("wifi.inf");
    test::write_file(inf, test::driver_inf_text(WIFI_HWID, "99.1.0.0"));
    json record = record_for(inf);

    json upper = record;
    std::string digest = upper["sha256"];
    // The cast to unsigned char is needed because `std::toupper` is undefined for negative values.
    for (char& c : digest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    upper["sha256"] = digest;
    // The hex digest is compared without regard to case.
    EXPECT_TRUE(installer.verify_driver_package(test::as_record(upper), inf));

    // Null marks the case where the key is removed from the record; the other two values are
    // stored as they are.
    for (const json& bad : {json(nullptr), json(""), json(std::string(64, '0'))}) {
        json broken = record;
        if (bad.is_null()) broken.erase("sha256");
        else
            broken["sha256"] = bad;
        // The inner catch checks the message and rethrows, so the outer macro can check the type.
        // A call that does not throw at all fails here too.
        EXPECT_THROW(
            {
                try {
                    install(broken, inf);
                } catch (const InstallError& e) {
                    EXPECT_STREQ(e.what(), "SHA256 verification failed for Wi-Fi");
                    throw;
                }
            },
            InstallError);
    }
    // In none of the cases, the accepted check included, was an outside tool started.
    EXPECT_TRUE(sim.invocations().empty());
}

TEST_F(Installer, PackageKindFollowsTheExtensionInAnyCase) {
    const fs::path msi = package("driver.msi");
    test::write_file(msi, "not a package");
    try {
        // The digest of this file is correct, so it is the extension that gets it refused.
        install(record_for(msi), msi);
        FAIL();
    } catch (const InstallError& e) {
        EXPECT_STREQ(e.what(), "Unsupported package: driver.msi");
    }
    // The upper-case extension must take the same path as .zip.
    const fs::path zip = package("DRIVER.ZIP");
    test::write_zip(zip, test::driver_files("wifi", WIFI_HWID, "99.3.0.0"));
    EXPECT_TRUE(install(record_for(zip), zip).success);
    EXPECT_TRUE(logged("info", "Discovered 1 INF manifests inside deployment folder tree."));
    EXPECT_EQ(wifi_version(), "99.3.0.0");
    EXPECT_TRUE(temp_parent_empty());
}

// The names themselves are the unzip module's table; here, how the installer reports one.
TEST_F(Installer, ZipEntriesThatLeaveTheFolderBlockThePackage) {
    // One name uses forward slashes, the other backslashes. The second goes into `a` and then up
    // twice, ending one level above the target folder. On POSIX systems a backslash is an ordinary
    // character in a file name, so the check cannot be left to the path library.
    for (const std::string name : {"../evil.inf", "a\\..\\..\\evil.inf"}) {
        SCOPED_TRACE(name);
        const fs::path zip = package("slip.zip");
        // A valid INF sits in front of the bad entry, and still nothing may be installed or left
        // behind.
        test::write_zip_raw(zip, {{"good.inf", test::driver_inf_text(WIFI_HWID, "99.4.0.0")}, {name, "x"}});
        try {
            install(record_for(zip), zip);
            FAIL();
        } catch (const InstallError& e) {
            EXPECT_EQ(std::string(e.what()), "Blocked path traversal attempt in archive entry: " + name);
        }
        EXPECT_TRUE(temp_parent_empty());
        EXPECT_FALSE(fs::exists(work.path().parent_path() / "evil.inf"));
    }
    EXPECT_TRUE(sim.invocations().empty());
}

TEST_F(Installer, ZipLinkEntriesAndOversizedArchivesAreRefused) {
    const fs::path link = package("link.zip");
    // The entry looks like an INF but is a link to a file outside the archive. Once extracted,
    // reading it would read that file.
    test::write_zip_with_link(link, "driver.inf", "/etc/passwd");
    try {
        install(record_for(link), link);
        FAIL();
    } catch (const InstallError& e) {
        EXPECT_STREQ(e.what(), "Blocked link entry in archive: driver.inf");
    }

    const fs::path big = package("big.zip");
    // Together 8000 bytes against a limit of 6000. The first file fits with 4000, the second takes
    // the total over the limit and is therefore the one named in the error.
    test::write_zip(big, {{"a.inf", std::string(4000, 'a')}, {"b.sys", std::string(4000, 'b')}});
    test::TempDir out;
    UnzipLimits small;
    small.max_total_bytes = 6000;
    try {
        // Called directly because the limits can be passed in here.
        InstallerService::_safe_extract(big, out.path(), small);
        FAIL();
    } catch (const InstallError& e) {
        EXPECT_STREQ(e.what(), "Archive unpacks to more than the allowed size: b.sys");
    }
    // Not even `a.inf`, which is within the limit by itself, remains in the output folder.
    EXPECT_TRUE(fs::is_empty(out.path()));
    EXPECT_TRUE(temp_parent_empty());
}

TEST_F(Installer, ZipMemberWithABadChecksumIsRefused) {
    const fs::path zip = package("bad_crc.zip");
    {
        int err = 0;
        zip_t* za = zip_open(zip.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        static const char content[] = "PAYLOAD-PAYLOAD-PAYLOAD";
        // The last argument 0 leaves the buffer with the caller, and libzip reads it when the
        // archive is closed, so the content must live until then. Subtracting 1 drops the
        // terminating zero.
        zip_source_t* source = zip_source_buffer(za, content, sizeof content - 1, 0);
        const zip_int64_t index = zip_file_add(za, "a.inf", source, 0);
        // Stored without compression, so the payload can be found as plain bytes in the finished
        // archive.
        zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        ASSERT_EQ(zip_close(za), 0);
    }
    std::string bytes = test::read_file(zip);
    const auto at = bytes.find("PAYLOAD");
    ASSERT_NE(at, std::string::npos);
    // Changes one content byte and leaves the recorded checksum alone, so the two no longer agree.
    bytes[at] = 'X';
    test::write_file(zip, bytes);
    try {
        // The record is made after the change, so its digest matches the file and it is the
        // entry's own checksum that stops the install.
        install(record_for(zip), zip);
        FAIL();
    } catch (const InstallError& e) {
        EXPECT_STREQ(e.what(), "Corrupted ZIP entry found: a.inf");
    }
    EXPECT_TRUE(sim.invocations().empty());
    EXPECT_TRUE(temp_parent_empty());
}

TEST_F(Installer, ZipPrefersItsInfsOverASetupProgram) {
    const fs::path runs = work / "runs.txt";
    const fs::path setup = work / "setup_src";
    // The setup program writes the switches it was given to `runs`, so a missing file means that
    // it was not started.
    test::write_setup_program(setup, runs, "");
    test::PackageFiles files = test::driver_files("wifi", WIFI_HWID, "99.5.0.0");
    files.emplace_back("setup.exe", test::read_file(setup));
    const fs::path zip = package("both.zip");
    test::write_zip(zip, files);
    EXPECT_TRUE(install(record_for(zip), zip).success);
    EXPECT_FALSE(fs::exists(runs));

    const fs::path only_setup = package("setup_only.zip");
    // The program sits in a subfolder and has an upper-case name; it must be found all the same.
    test::write_zip(only_setup, {{"bin/SETUP.EXE", test::read_file(setup)}, {"readme.txt", "hi"}});
    const InstallResult result = install(record_for(only_setup), only_setup);
    EXPECT_TRUE(result.success);
    EXPECT_EQ(test::read_file(runs), "/S\n");
    EXPECT_TRUE(temp_parent_empty());

    const fs::path nothing = package("nothing.zip");
    test::write_zip(nothing, {{"readme.txt", "hi"}});
    // With neither an INF nor a setup program the installer returns a failure instead of throwing.
    const InstallResult none = install(record_for(nothing), nothing);
    EXPECT_FALSE(none.success);
    EXPECT_EQ(none.fail_reason, "No INF file or setup/install EXE found inside ZIP package.");
}

TEST_F(Installer, BatchSucceedsWhenOneInfInstalls) {
    const fs::path zip = package("three.zip");
    // One usable INF and two with junk text. One success is enough for the whole package, and the
    // two failures are summed up in a single warning.
    test::write_zip(zip, {{"a/good.inf", test::driver_inf_text(WIFI_HWID, "99.6.0.0")},
                          {"b/broken1.inf", "not an inf"},
                          {"c/broken2.inf", "not an inf either"}});
    const InstallResult result = install(record_for(zip), zip);
    EXPECT_TRUE(result.success);
    EXPECT_TRUE(
        logged("warning", "2 of 3 INF file(s) in the package failed to install. Last error: pnputil exit code 87."));

    const fs::path bad = package("bad.zip");
    test::write_zip(bad, {{"x.inf", "junk"}});
    // When no INF installs, the error from pnputil becomes the reason for the whole package.
    const InstallResult failed = install(record_for(bad), bad);
    EXPECT_FALSE(failed.success);
    EXPECT_TRUE(failed.fail_reason->starts_with("pnputil exit code 87."));
}

TEST_F(Installer, CabIsListedExpandedAndItsInfsInstalled) {
    const fs::path cab = package("wifi.cab");
    test::write_cab(cab, test::driver_files("wifi", WIFI_HWID, "99.7.0.0"));
    const InstallResult result = install(record_for(cab), cab);
    ASSERT_TRUE(result.success) << result.fail_reason.value_or("");
    EXPECT_TRUE(result.oem_name);
    EXPECT_EQ(wifi_version(), "99.7.0.0");
    EXPECT_TRUE(logged("info", "Discovered 1 INF manifest(s) inside CAB package."));
    EXPECT_TRUE(temp_parent_empty());

    // Makes the expand step fail after the same file was installed above, so the failure cannot
    // come from the CAB itself.
    sim.set_knob("extract", {{"mode", "fail"}, {"exit_code", 1}});
    const InstallResult failed = install(record_for(cab), cab);
    EXPECT_FALSE(failed.success);
    EXPECT_EQ(failed.fail_reason, "Failed to expand CAB file (exit code 1): wifi.cab");
    EXPECT_TRUE(temp_parent_empty());

    // The knob stays set until changed, so extraction is switched back before the next package.
    sim.set_knob("extract", {{"mode", "normal"}});
    const fs::path empty = package("docs.cab");
    test::write_cab(empty, {{"readme.txt", "hi"}});
    // The CAB unpacks without trouble here; what fails is the search for an INF.
    EXPECT_EQ(install(record_for(empty), empty).fail_reason, "No INF manifest found inside CAB: docs.cab");
}

// Refused from the listing alone: extraction never runs.
TEST_F(Installer, CabWhoseListingEscapesOrNamesNothingIsRefusedBeforeExtraction) {
    const fs::path hostile = package("hostile.cab");
    test::write_cab(hostile, {{"___x.inf", "[Version]\n"}});
    std::string bytes = test::read_file(hostile);
    // Both strings are three characters long, so the sizes and offsets stored in the CAB remain
    // valid.
    bytes.replace(bytes.find("___x.inf"), 3, "../");  // gcab itself would never store such a name
    test::write_file(hostile, bytes);
    const fs::path good = package("wifi.cab");
    test::write_cab(good, test::driver_files("wifi", WIFI_HWID, "99.7.0.0"));

    // Counts extraction calls, recognised by three arguments starting with -F:*. The size is
    // tested first, so calls with fewer arguments are not indexed.
    const auto extractions = [&] {
        int n = 0;
        for (const auto& call : sim.invocations()) n += call["args"].size() == 3 && call["args"][0] == "-F:*";
        return n;
    };
    EXPECT_THROW(install(record_for(hostile), hostile), InstallError);
    // With an unreadable listing even the good CAB is refused, since its names cannot be checked.
    sim.set_knob("list", {{"mode", "garbage"}});
    const InstallResult unlisted = install(record_for(good), good);
    EXPECT_EQ(unlisted.fail_reason, "No files listed in CAB file: wifi.cab");
    EXPECT_EQ(extractions(), 0);
    EXPECT_FALSE(fs::exists(work.path() / "x.inf"));
    EXPECT_TRUE(temp_parent_empty());
    EXPECT_NE(wifi_version(), "99.7.0.0");
}

// Checks which switches from the record reach the setup program. An accepted string is passed on
// whole; anything else is replaced by /S with a warning.
TEST_F(Installer, SetupProgramGetsOnlyAllowedSwitches) {
    const fs::path runs = work / "runs.txt";
    struct Case {
        std::optional<json> cmd;
        std::string passed;
        bool warned;
    };
    // A missing key means /S without a warning, while a key holding null is warned about. Matching
    // is case-sensitive, so /SILENT is refused though /verysilent passes. One unknown part rejects
    // the whole string: "/S /D=C:\Windows" becomes plain /S.
    const std::vector<Case> cases{
        {std::nullopt, "/S", false},
        {json("/verysilent"), "/verysilent", false},
        {json("-s /qn"), "-s /qn", false},
        {json("/SILENT"), "/S", true},
        {json(""), "/S", true},
        {json("/S /D=C:\\Windows"), "/S", true},
        {json("/S; rm -rf /"), "/S", true},
        {json(nullptr), "/S", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cmd ? c.cmd->dump() : "absent");
        logs.clear();
        // Removes the output of the previous case, so the check below reads what this run wrote.
        fs::remove(runs);
        const fs::path exe = package("setup.exe");
        test::write_setup_program(exe, runs, "");
        json record = record_for(exe);
        if (c.cmd) record["silent_install_cmd"] = *c.cmd;
        EXPECT_TRUE(install(record, exe).success);
        EXPECT_EQ(test::read_file(runs), c.passed + "\n");
        EXPECT_EQ(logged("warning", "Ignoring unrecognized silent-install flag"), c.warned);
    }
}

TEST_F(Installer, SetupProgramExitCodes) {
    const fs::path runs = work / "runs.txt";
    const fs::path exe = package("setup.exe");
    test::write_setup_program(exe, runs, "", 3010);
    // The whole result is compared: success with a restart, and neither a published name nor a
    // failure reason.
    EXPECT_EQ(install(record_for(exe), exe), (InstallResult{true, std::nullopt, std::nullopt, true}));

    test::write_setup_program(exe, runs, "", 2);
    const InstallResult failed = install(record_for(exe), exe);
    EXPECT_FALSE(failed.success);
    EXPECT_EQ(failed.fail_reason, "Exit code 2.");
    EXPECT_TRUE(logged("error", "EXE install failed for setup.exe: Exit code 2."));

    // A setup program that installs its own INF through pnputil.
    test::write_setup_program(exe, runs, test::driver_inf_text(WIFI_HWID, "99.8.0.0"));
    EXPECT_TRUE(install(record_for(exe), exe).success);
    EXPECT_EQ(wifi_version(), "99.8.0.0");
}

// The name is found by its own pattern, whatever label or language surrounds it, and is returned
// in its original case. "myoem3.inf" does not count because letters come before it, nor "oem.inf"
// because it has no number.
TEST(InstallerNames, PublishedNameIsFoundAnywhereWithItsCase) {
    EXPECT_EQ(InstallerService::_extract_oem_name("Published Name: oem42.inf\r\n"), "oem42.inf");
    EXPECT_EQ(InstallerService::_extract_oem_name("Veröffentlichter Name:  OEM7.INF"), "OEM7.INF");
    EXPECT_EQ(InstallerService::_extract_oem_name("myoem3.inf and oem.inf"), std::nullopt);
    EXPECT_EQ(InstallerService::_extract_oem_name(""), std::nullopt);
}

TEST_F(Installer, InfNotFoundAndWrongKind) {
    EXPECT_THROW(installer._install_inf_file(work / "missing.inf"), InstallError);
    // This file exists, so the refusal is about its extension and not about a missing path.
    test::write_file(work / "a.txt", "x");
    try {
        installer._install_inf_file(work / "a.txt");
        FAIL();
    } catch (const InstallError& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("Refusing to install non-INF path: "));
    }
}

}  // namespace
}  // namespace quorvane
