// The program's own update without its dialogs: what the check's answer means,
// the installer's file name, and the installer download against the reference
// backend's unsigned download route and its faults.

#include "app/program_update.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/memory_client_store.h"
#include "support/log_capture.h"
#include "update_fixture.h"

namespace quorvane {
namespace {

using json = nlohmann::json;
using CheckKind = UpdateCheckOutcome::Kind;

// A failed call, or an answer without a true success flag, ends as Failed with the answer's own
// text or a default one. A successful answer ends as UpdateFound only if it offers a newer
// version, and otherwise as UpToDate.
TEST(UpdateCheckAnswer, ReadsEveryShape) {
    // Shared by two cases. The checksum's spaces and capitals and the numeric is_mandatory have to
    // be normalised: the record must hold "abcdef" and true.
    const json info = {{"version", "1.2.0"},
                       {"download_url", "https://dl.example/setup.exe"},
                       {"sha256_checksum", "  ABCDEF  "},
                       {"is_mandatory", 1},
                       {"release_notes", "Notes"},
                       {"release_date", "2025-01-02"}};
    const struct {
        const char* name;
        ApiResult answer;
        CheckKind kind;
        // Compared as a whole, so a missing or additional key fails too. The last case gives no
        // download_url, and the expected record has none either.
        json result;
    } cases[] = {
        {"transport failure",
         {false, {{"error", "Server not reachable"}}},
         CheckKind::Failed,
         {{"error", "Server not reachable"}}},
        {"failure without text",
         {false, json::object()},
         CheckKind::Failed,
         {{"error", "Unable to reach the update server."}}},
        {"no success, message", {true, {{"message", "Maintenance"}}}, CheckKind::Failed, {{"error", "Maintenance"}}},
        {"no success, empty message",
         {true, {{"success", false}, {"message", ""}}},
         CheckKind::Failed,
         {{"error", "Update server returned an error."}}},
        {"up to date despite a filled update_info",
         {true, {{"success", true}, {"update_available", false}, {"update_info", info}}},
         CheckKind::UpToDate,
         {{"up_to_date", true}}},
        {"update found",
         {true, {{"success", true}, {"update_available", true}, {"update_info", info}}},
         CheckKind::UpdateFound,
         {{"version", "1.2.0"},
          {"download_url", "https://dl.example/setup.exe"},
          {"sha256_checksum", "abcdef"},
          {"is_mandatory", true},
          {"release_notes", "Notes"},
          {"release_date", "2025-01-02"}}},
        {"update_info null: no version that is newer",
         {true, {{"success", 1}, {"update_available", "yes"}, {"update_info", nullptr}}},
         CheckKind::UpToDate,
         {{"up_to_date", true}}},
        {"update_info without a version",
         {true, {{"success", 1}, {"update_available", "yes"}, {"update_info", {{"download_url", "https://x/y"}}}}},
         CheckKind::UpToDate,
         {{"up_to_date", true}}},
        {"empty release_date falls back to released",
         {true,
          {{"success", true},
           {"update_available", true},
           {"update_info",
            {{"version", "2"},
             {"release_date", ""},
             {"released", "2025-03-01"},
             {"release_notes", ""},
             {"is_mandatory", false}}}}},
         CheckKind::UpdateFound,
         {{"version", "2"},
          {"sha256_checksum", ""},
          {"is_mandatory", false},
          {"release_notes", "No release notes provided."},
          {"release_date", "2025-03-01"}}},
    };
    for (const auto& c : cases) {
        // The running version and its version code. No answer in this table carries a code, so the
        // version text decides.
        const auto outcome = read_update_check_answer(c.answer, {"1.0.0", 100});
        EXPECT_EQ(outcome.kind, c.kind) << c.name;
        EXPECT_EQ(outcome.result, c.result) << c.name;
    }
}

TEST(UpdateCheckAnswer, OffersOnlyAVersionNewerThanTheRunningOneAndLogsTheRefusedOne) {
    const struct {
        json version;
        json version_code;  // null: the answer gives none
        bool offered;
    } cases[] = {
        {"1.10.0", nullptr, true},     {"1.9.0", nullptr, false}, {"1.9.0.1", nullptr, true},
        {"1.9", nullptr, false},       {"v1.9.1", nullptr, true}, {"2.0-beta", nullptr, true},
        {"1.9.0-rc1", nullptr, false}, {"0.12", nullptr, false},  {"latest", nullptr, false},
        {"", nullptr, false},          {2, nullptr, true},        {"1.10.0", 190, false},
        {"1.10.0", 191, true},         {"1.10.0", "old", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version.dump() + " code " + c.version_code.dump());
        json info = {{"version", c.version}, {"download_url", "https://dl.example/setup.exe"}};
        // A case without a code leaves the key out altogether, since sending null would be a
        // different answer.
        if (!c.version_code.is_null()) info["version_code"] = c.version_code;
        // A fresh capture for each case, so the warning of an earlier refusal cannot count for
        // this one.
        test::LogCapture log;
        const auto outcome = read_update_check_answer(
            {true, {{"success", true}, {"update_available", true}, {"update_info", info}}}, {"1.9.0", 190});
        EXPECT_EQ(outcome.kind, c.offered ? CheckKind::UpdateFound : CheckKind::UpToDate);
        // Checks both directions: a refusal must log the version and an offer must not. The
        // version appears as JSON, so a text version stands in quotes in the log line.
        EXPECT_EQ(log.contains("[warning] Update check offered version " + c.version.dump()), !c.offered) << log.text();
        if (c.offered) {
            // The record keeps the version in the type it came in: the number 2 stays a number.
            EXPECT_EQ(outcome.result["version"], c.version);
        } else {
            EXPECT_EQ(outcome.result, (json{{"up_to_date", true}}));
        }
    }
}

// The cap counts bytes, but the cut must fall between UTF-8 characters. The mark is added after
// the cut and takes no room from the kept text.
TEST(UpdateCheckAnswer, ReleaseNotesBeyondTheCapAreCutOnAWholeCharacterWithAMark) {
    // One byte short of the cap, so the two-byte character added next has its first byte inside
    // the cap and its second outside. A plain cut at the cap would leave half a character, which
    // is invalid UTF-8.
    std::string long_notes(MAX_RELEASE_NOTES_BYTES - 1, 'n');
    long_notes += "\xC3\xA9";  // "é" across the cap: cut before it
    long_notes += std::string(1 << 20, 'm');
    // The boundary itself: notes of exactly the cap's length stay whole and get no mark.
    const std::string exact(MAX_RELEASE_NOTES_BYTES, 'e');
    const struct {
        std::string notes;
        std::string expected;
    } cases[] = {
        {exact, exact},
        {long_notes, std::string(MAX_RELEASE_NOTES_BYTES - 1, 'n') + RELEASE_NOTES_CUT_MARK},
    };
    for (const auto& c : cases) {
        const auto record = make_update_record({{"version", "2.0"}, {"release_notes", c.notes}});
        EXPECT_EQ(record["release_notes"], c.expected);
    }
}

// Letters, digits, dots, hyphens and underscores stay, also outside ASCII, as the Greek and
// Arabic-Indic case shows. Spaces, slashes, backslashes and shell characters are dropped, so
// "../../etc\passwd" becomes "....etcpasswd" and the result is one file name, not a path. A null
// version leaves its place empty, and a number is written as its digits.
TEST(InstallerFileName, KeepsOnlySafeCharactersOfTheVersion) {
    const struct {
        json version;
        const char* name;
    } cases[] = {
        {"1.2.0", "update_installer_1.2.0.exe"},
        {"2.0 beta/3", "update_installer_2.0beta3.exe"},
        {"../../etc\\passwd", "update_installer_....etcpasswd.exe"},
        {"1.0-rc_2", "update_installer_1.0-rc_2.exe"},
        {"2.0-\xce\xb2\xd9\xa3", "update_installer_2.0-\xce\xb2\xd9\xa3.exe"},  // Greek beta, Arabic-Indic three
        {"v1;rm -rf $HOME", "update_installer_v1rm-rfHOME.exe"},
        {nullptr, "update_installer_.exe"},
        {3, "update_installer_3.exe"},
    };
    for (const auto& c : cases) EXPECT_EQ(installer_file_name(c.version), c.name) << c.version.dump();
}

// Serves BYTES from a backend process and downloads them below temp. Nothing but the downloader
// writes into temp, so whatever folders() finds there was left by a download.
class InstallerDownloadTest : public ::testing::Test {
protected:
    // 307,217 bytes: enough to arrive in several pieces, which the progress and cancel tests need,
    // and no whole number of KiB, so the end of the file is an uneven rest.
    static inline const std::string BYTES = test::installer_bytes(300 * 1024 + 17);

    // A null url stands for the installer's real address. Any other value is passed on as given,
    // also one that is no usable address.
    InstallerDownload request(json url = nullptr) const {
        InstallerDownload r;
        r.download_url = url.is_null() ? json(test::installer_url(backend)) : url;
        r.version = "1.1.0";
        // The digest of the bytes the backend serves, so an undisturbed download passes
        // verification unless a test changes this field.
        r.checksum = sha256_hex(BYTES);
        r.temp_parent = temp.path();
        return r;
    }
    InstallerDownloadOutcome run(const InstallerDownload& r, std::function<bool()> cancelled = {}) {
        // Keeps the list to the signals of this run, also when a test downloads twice.
        progress.clear();
        return download_installer(client, r, {[this](int p) { progress.push_back(p); }, std::move(cancelled)});
    }
    // Lists direct children only, files as well as folders, so a part file left beside the
    // installer folders would show up too.
    std::vector<std::filesystem::path> folders() const {
        std::vector<std::filesystem::path> found;
        for (const auto& e : std::filesystem::directory_iterator(temp.path())) found.push_back(e.path());
        return found;
    }
    // Picks the requests whose target starts with /downloads/, so other traffic to the backend
    // does not disturb the counts.
    json download_requests() const {
        json found = json::array();
        for (const auto& r : backend.requests())
            if (r["target"].get<std::string>().rfind("/downloads/", 0) == 0) found.push_back(r);
        return found;
    }

    // The order of these members matters. The catalogue must be written before the backend starts
    // with it, and the client takes its address and certificates from the running backend.
    // Destruction runs the other way round, so the client goes before the store and the backend.
    test::TempDir catalogue_dir;
    test::BackendProcess backend{{"--catalogue", test::write_release_catalogue(catalogue_dir, BYTES)}};
    test::MemoryClientStore store;
    APIClient client{backend.client_base(), store, backend.ca_bundle()};
    test::TempDir temp;
    std::vector<int> progress;
};

TEST_F(InstallerDownloadTest, ReadyInstallerIsTheServedFileInAPrivateFolder) {
    // With a key in the store, a signed request would be possible. Without one, the check for
    // empty headers below could pass merely because there was nothing to sign with.
    store.key_id = "a-key-that-must-not-be-sent";
    const auto outcome = run(request());
    ASSERT_EQ(outcome.kind, InstallerDownloadOutcome::Kind::Ready) << outcome.error;
    EXPECT_EQ(outcome.installer_path.filename(), "update_installer_1.1.0.exe");
    EXPECT_EQ(test::read_file(outcome.installer_path), BYTES);

    const auto folder = outcome.installer_path.parent_path();
    EXPECT_EQ(folder.parent_path(), temp.path());
    EXPECT_EQ(folder.filename().string().rfind(INSTALLER_FOLDER_PREFIX, 0), 0u);
    struct stat st {};
    // lstat does not follow links, so a symbolic link to a folder would fail the S_ISDIR check.
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask drops the file type bits. What remains must give the owner full access and nobody
    // else any.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // One piece per signal, held at 95 until the digest has matched.
    ASSERT_GE(progress.size(), 3u);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 100);
    // The list is sorted, so a last but one value of at most 95 bounds all earlier ones too. The
    // size check above keeps this index valid.
    EXPECT_LE(progress[progress.size() - 2], 95);

    // A plain fetch: none of the backend's signing headers.
    const auto sent = download_requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["headers"], json::object()) << sent.dump();

    // A second download of the same version gets a folder of its own.
    const auto again = run(request());
    ASSERT_EQ(again.kind, InstallerDownloadOutcome::Kind::Ready);
    // Both runs use the same file name, so only the separate folder keeps the second installer
    // from landing on the first.
    EXPECT_NE(again.installer_path.parent_path(), folder);
    EXPECT_EQ(test::read_file(again.installer_path), BYTES);
}

// The error text depends on how far the download got: not started if no usable response came,
// interrupted if the body broke off, and verification if the digest did not match or none was
// expected. The redirect is the one case that succeeds.
TEST_F(InstallerDownloadTest, FailuresEndWithTheirTextAndLeaveNoFile) {
    const std::string not_started = "Couldn't start the download. Please try again.";
    const std::string interrupted = "The download was interrupted. Please try again.";
    const std::string verification = "The downloaded file failed verification. Please try again.";
    const std::string path = "/downloads/" + test::INSTALLER_NAME;
    // The same server under another host name, which makes it a different origin while its
    // requests still reach this backend's record.
    const std::string other_origin = "https://localhost:" + std::to_string(backend.port()) + "/downloads/" +
                                     test::INSTALLER_NAME;
    const struct {
        const char* name;
        json fault;
        json url;  // null: the installer's address
        // "served" is a marker, not a digest: it keeps the one that request() filled in. Any other
        // text replaces it.
        std::string checksum = "served";
        // The stalled case sets the second limit to 0.5 s while the pieces come 1.5 s apart, so
        // the wait runs out between two pieces.
        Timeout timeout{10, 300};
        std::string error;  // empty: the download is ready
        std::string warning;
        // Two for the redirect, since both the first request and the followed one reach
        // /downloads/ on this backend. Zero where the address is refused before sending or leads
        // to a port where nothing listens.
        int requests = 1;
    } cases[] = {
        {"404",
         {{"mode", "status"}, {"status", 404}, {"body", "gone"}},
         nullptr,
         "served",
         {10, 300},
         not_started,
         "Update download failed to start: HTTP 404"},
        {"short body", {{"mode", "short"}}, nullptr, "served", {10, 300}, interrupted, "Update download interrupted:"},
        {"stalled body",
         {{"mode", "drip"}, {"interval_ms", 1500}},
         nullptr,
         "served",
         {10, 0.5},
         interrupted,
         "Update download interrupted: Request timed out"},
        {"redirect to another origin is followed",
         {{"mode", "redirect"}, {"status", 302}, {"location", other_origin}},
         nullptr,
         "served",
         {10, 300},
         "",
         "",
         2},
        {"other bytes",
         {{"mode", "status"},
          {"status", 200},
          {"body", "not the installer"},
          {"content_type", "application/octet-stream"}},
         nullptr,
         "served",
         {10, 300},
         verification,
         "Downloaded installer failed checksum verification. Expected " + sha256_hex(BYTES) + ", got " +
             sha256_hex("not the installer") + "."},
        {"no expected checksum",
         nullptr,
         nullptr,
         "",
         {10, 300},
         verification,
         "Downloaded installer failed checksum verification."},
        {"relative address",
         nullptr,
         path,
         "served",
         {10, 300},
         not_started,
         "Update download failed to start: Request failed: not an absolute http(s) address",
         0},
        {"not a web address",
         nullptr,
         "file:///etc/passwd",
         "served",
         {10, 300},
         not_started,
         "Update download failed to start:",
         0},
        {"nothing listening",
         nullptr,
         "https://127.0.0.1:9/setup.exe",
         "served",
         {2, 300},
         not_started,
         "Update download failed to start: Server not reachable",
         0},
        {"no address", nullptr, "", "served", {10, 300}, "No download URL available.", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests are counted per case, so the backend's record has to start empty each time.
        backend.reset();
        if (!c.fault.is_null()) {
            json fault = c.fault;
            // Faults are armed for the installer's route, so the path is filled in here and not
            // repeated in the table.
            fault["path"] = path;
            backend.arm_fault(fault);
        }
        auto r = request(c.url);
        if (c.checksum != "served") r.checksum = c.checksum;
        r.timeout = c.timeout;
        test::LogCapture log;
        const auto outcome = run(r);
        if (c.error.empty()) {
            ASSERT_EQ(outcome.kind, InstallerDownloadOutcome::Kind::Ready) << outcome.error;
            EXPECT_EQ(test::read_file(outcome.installer_path), BYTES);
            // Clears the finished download away, or the next failing case would find it and report
            // a leftover.
            std::filesystem::remove_all(outcome.installer_path.parent_path());
        } else {
            EXPECT_EQ(outcome.kind, InstallerDownloadOutcome::Kind::Failed);
            EXPECT_EQ(outcome.error, c.error);
            EXPECT_TRUE(folders().empty()) << "a failed download leaves nothing behind";
        }
        // Without an expected warning the log must hold none at all. Otherwise the table may give
        // just the start of the line, as in "Update download interrupted:", and the tail is left
        // open.
        if (c.warning.empty()) EXPECT_EQ(log.text().find("[warning]"), std::string::npos) << log.text();
        else
            EXPECT_TRUE(log.contains("[warning] " + c.warning)) << log.text();
        EXPECT_FALSE(log.contains(temp.path().string())) << "no temporary path in the log";
        EXPECT_EQ(download_requests().size(), static_cast<size_t>(c.requests)) << "one attempt, no retries";
    }
}

// With no length in the response there is no total to work out a percentage from, so nothing is
// signalled while the pieces arrive.
TEST_F(InstallerDownloadTest, WithoutALengthProgressWaitsForTheCheck) {
    backend.arm_fault({{"path", "/downloads/" + test::INSTALLER_NAME}, {"mode", "unsized"}});
    const auto outcome = run(request());
    ASSERT_EQ(outcome.kind, InstallerDownloadOutcome::Kind::Ready) << outcome.error;
    EXPECT_EQ(test::read_file(outcome.installer_path), BYTES);
    // Braces make this a list with the single value 100, not a hundred zeros: the one signal comes
    // after the digest has matched.
    EXPECT_EQ(progress, std::vector<int>{100});
}

TEST_F(InstallerDownloadTest, CancelStopsAtTheNextPieceAndRemovesThePart) {
    int pieces = 0;
    // The first question is answered with 1 > 1, false, and the second with 2 > 1, true, so the
    // cancel comes after the download has begun.
    const auto outcome = run(request(), [&] { return ++pieces > 1; });
    EXPECT_EQ(outcome.kind, InstallerDownloadOutcome::Kind::Cancelled);
    // Exactly two questions: once the answer is true, the download asks no further.
    EXPECT_EQ(pieces, 2);
    // The first piece may have been signalled before the cancel, but nothing after it.
    EXPECT_LE(progress.size(), 1u);
    // The folder made for the installer must go as well, not just the partial file in it.
    EXPECT_TRUE(folders().empty());
}

}  // namespace
}  // namespace quorvane
