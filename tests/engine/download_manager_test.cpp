// Downloads from the reference backend over HTTPS into a real folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <mutex>

#include "base/digest.h"
#include "engine/download_manager.h"
#include "update_fixture.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::SampleDevice;

test::CatalogueEntries three_packages(const fs::path& work) {
    test::CatalogueEntries entries;
    int n = 0;
    for (const std::string name : {"alpha.inf", "beta.inf", "gamma.inf"}) {
        const fs::path file = work / name;
        test::write_file(file, test::driver_inf_text(test::WIFI.hardware_id, "9." + std::to_string(++n) + ".0.0") +
                                   std::string(300000, ';'));  // several chunks each
        entries.emplace_back(json{{"driver_id", file.stem().string()}, {"device_ids", json::array()}}, file);
    }
    return entries;
}

// Collects what the manager reports. The callbacks may come from several download threads at once,
// so each one takes the lock before it appends. The tests read the vectors without the lock, which
// is sound because they do so after download_all has returned.
struct Reports {
    std::mutex lock;
    std::vector<std::string> current;
    std::vector<int> percent;
    std::vector<std::pair<int, int>> totals;
    std::vector<std::pair<std::string, std::string>> logs;

    CurrentDriverFn current_cb() {
        return [this](const std::string& t) {
            std::lock_guard l(lock);
            current.push_back(t);
        };
    }
    StepPercentFn percent_cb() {
        return [this](int p) {
            std::lock_guard l(lock);
            percent.push_back(p);
        };
    }
    UnitsFn total_cb() {
        return [this](int d, int t) {
            std::lock_guard l(lock);
            totals.emplace_back(d, t);
        };
    }
    // Stores the level before the message, the reverse of the callback's argument order; errors()
    // unpacks the pairs in that same order.
    UpdateLogFn log_cb() {
        return [this](const std::string& m, const std::string& lv) {
            std::lock_guard l(lock);
            logs.emplace_back(lv, m);
        };
    }
};

// Gives each case its own backend, client, store and empty download folder. Reports and the clock
// skew add up over several runs within one case, while the manager is built anew for each run.
class Downloads : public ::testing::Test {
protected:
    json record(const std::string& file, const std::string& name) {
        return parts.record_of(file, "DEV\\" + name, name, "9.0.0.0");
    }
    // The 2 lets two packages download side by side, which the cases about overlapping requests
    // rely on. Client and store are lent by pointer and outlive the manager, as they belong to the
    // fixture.
    DownloadResult run(const std::vector<json>& records) {
        DownloadManager manager(&parts.client, folder, 2, reports.log_cb(), &parts.store);
        return manager.download_all(test::as_records(records), reports.current_cb(), reports.percent_cb(),
                                    reports.total_cb());
    }
    // Lists every entry, so a leftover part file shows up as well. The iterator throws when the
    // folder is missing, so call this after something has created it. Sorting is needed because
    // directory order is unspecified.
    std::vector<std::string> folder_names() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Moves the clock that dates signatures a second on, so a request repeated by the
    // case is not a replay (the backend allows a few minutes of skew).
    void next_second() {
        // The clock callback reads skew through `this` at each call, so repeated calls add up:
        // after two of them signatures are dated two seconds ahead.
        ++skew;
        parts.client.set_wall_clock([this] { return static_cast<long long>(std::time(nullptr)) + skew; });
    }
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (const auto& [l, m] : reports.logs)
            if (l == "error") out.push_back(m);
        return out;
    }

    test::UpdateParts parts{three_packages};
    test::TempDir downloads;
    // Neither level exists at the start, so the manager has to create both.
    fs::path folder = downloads / "nested" / "Download";
    Reports reports;
    long long skew = 0;
};

TEST_F(Downloads, EmptyListReportsTotalsTwice) {
    const DownloadResult result = run({});
    EXPECT_TRUE(result.success.empty());
    EXPECT_TRUE(result.failed.empty());
    // One report comes at the start and one at the end, even with nothing in between.
    EXPECT_EQ(reports.totals, (std::vector<std::pair<int, int>>{{0, 0}, {0, 0}}));
    EXPECT_TRUE(fs::is_directory(folder));
}

TEST_F(Downloads, PackagesArriveVerifiedUnderTheirLastNameComponent) {
    json a = record("alpha.inf", "Alpha");
    // Mixes both separators: the file must be saved as alpha.inf, with no drivers or x folder made
    // on the way.
    a["file_name"] = "drivers/x\\alpha.inf";
    json b = record("beta.inf", "Beta");
    // Upper-case hex digits spell the same digest, so the check must ignore case.
    std::string upper = b["sha256"];
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    b["sha256"] = upper;
    // Each answer waits for the other's request, so both are in flight at once however the machine is loaded.
    const std::string route = "/api/client/drivers/download/";
    parts.backend.arm_fault(
        {{"path", route + "alpha.inf"}, {"mode", "slow"}, {"after_path", route + "beta.inf"}, {"delay_ms", 20000}});
    parts.backend.arm_fault(
        {{"path", route + "beta.inf"}, {"mode", "slow"}, {"after_path", route + "alpha.inf"}, {"delay_ms", 20000}});
    // If the packages were fetched one after the other, the first answer would be waiting for a
    // request that had not been sent yet.
    const DownloadResult result = run({a, b});
    ASSERT_EQ(result.success.size(), 2u);
    EXPECT_TRUE(result.failed.empty());
    EXPECT_EQ(folder_names(), (std::vector<std::string>{"alpha.inf", "beta.inf"}));
    for (const auto& [rec, path] : result.success) {
        // Checks the place and then the bytes: the file lies directly in the folder and equals the
        // one in the catalogue.
        EXPECT_EQ(path.parent_path(), folder);
        EXPECT_EQ(test::read_file(path), test::read_file(parts.catalogue.package(path.filename().string())));
    }
    EXPECT_EQ(reports.percent.back(), 100);
    // Both ran at once.
    EXPECT_NE(std::find_if(
                  reports.current.begin(), reports.current.end(),
                  [](const std::string& t) { return t == "2 drivers: Alpha, Beta" || t == "2 drivers: Beta, Alpha"; }),
              reports.current.end());
}

TEST_F(Downloads, UnusableManifestsFailWithTheirOwnText) {
    const std::string bad_name = "Invalid manifest data: missing or unsafe file name.";
    const std::string no_url = "Invalid manifest data: Missing download URL field.";
    std::vector<json> records;
    std::vector<std::string> expected;
    // Runs on through both loops so that each device name is unique: Bad0 to Bad10, then Digest11
    // to Digest15.
    int i = 0;
    for (const json& file_name :
         {json(nullptr), json(""), json("dir/.."), json("."), json("C:"), json("x.inf:evil"), json("CON"),
          json("nul.inf"), json("COM1.cab"), json("trailing. "), json("a\x01.inf")}) {
        // Starts from a valid record and spoils one field, so the expected text can come from that
        // field alone.
        json r = record("alpha.inf", "Bad" + std::to_string(i++));
        // A null in the list stands for a field that is absent, so the key is removed instead of
        // being set to null.
        if (file_name.is_null()) r.erase("file_name");
        else
            r["file_name"] = file_name;
        records.push_back(r);
        expected.push_back(bad_name);
    }
    json missing_url = record("alpha.inf", "NoUrl");
    missing_url.erase("download_url");
    records.push_back(missing_url);
    expected.push_back(no_url);
    // No digest to check against: never fetched, never "verified".
    const std::string bad_digest = "Invalid manifest data: missing or malformed SHA-256 digest.";
    for (const json& digest :
         {json(nullptr), json(""), json("abc"), json(std::string(64, 'g')), json(std::string(63, '0'))}) {
        // Apart from the absent and short values, the list has 64 characters that are not hex
        // digits and 63 that are, so both the alphabet and the exact length are tested.
        json r = record("alpha.inf", "Digest" + std::to_string(i++));
        if (digest.is_null()) r.erase("sha256");
        else
            r["sha256"] = digest;
        records.push_back(r);
        expected.push_back(bad_digest);
    }

    const DownloadResult result = run(records);
    EXPECT_TRUE(result.success.empty());
    // 17 records go in: 11 bad names, 1 without an address and 5 bad digests. One bad record must
    // not stop the ones after it.
    EXPECT_EQ(result.failed.size(), records.size());
    // No device was ever named as current, so the records were turned down before any download
    // began.
    EXPECT_TRUE(reports.current.empty());
    ASSERT_EQ(errors().size(), records.size());
    // Each failure is reported twice, through the log callback and as a row in the system log
    // table; this part reads the rows.
    const auto rows = parts.rows({"error_message", "log_level", "context"}, TABLE_SYSTEM_LOGS);
    ASSERT_EQ(rows.size(), records.size());
    // Compares the texts without regard to row order but with their counts, as the same message is
    // expected several times. A plain set would hide a missing row.
    std::multiset<std::string> messages;
    for (const auto& row : rows) {
        messages.insert(std::get<std::string>(row[std::string_view("error_message")]));
        EXPECT_EQ(std::get<std::string>(row[std::string_view("log_level")]), "ERROR");
        EXPECT_TRUE(std::get<std::string>(row[std::string_view("context")])
                        .starts_with("DownloadManager.download_all -> device="));
    }
    EXPECT_EQ(messages, std::multiset<std::string>(expected.begin(), expected.end()));
    // The folder itself must exist here, since listing a missing one would throw.
    EXPECT_TRUE(folder_names().empty());
}

// One package fetched by two runs in one second (one driver updated, then Update
// All at once): Ed25519 signatures are deterministic, so the second request must
// be signed in a later second or the backend refuses it as a replay.
TEST_F(Downloads, APackageFetchedAgainInTheSameSecondIsSignedAnew) {
    const long long start = static_cast<long long>(std::time(nullptr));
    // Counts clock readings. Readings 1 and 2 give start, and from the third on the clock gives
    // start + 1. It is atomic because the client may read the clock from a download thread.
    std::atomic<int> readings{0};
    // The first two signings fall in one second; the clock moves on only after that.
    parts.client.set_wall_clock([&] { return start + (++readings > 2 ? 1 : 0); });
    for (int run_number = 0; run_number < 2; ++run_number) {
        SCOPED_TRACE(run_number);
        // Both passes share the client but not the manager, so the repeat has to be noticed by
        // something that outlives one download_all.
        const DownloadResult result = run({record("alpha.inf", "Alpha")});
        EXPECT_EQ(result.success.size(), 1u);
        EXPECT_TRUE(result.failed.empty()) << testing::PrintToString(errors());
    }
    // Collects the time stamps of the requests the backend received for this package, in order of
    // arrival.
    std::vector<std::string> signed_at;
    for (const auto& r : parts.backend.requests())
        if (r["target"] == "/api/client/drivers/download/alpha.inf") signed_at.push_back(r["headers"]["X-Timestamp"]);
    // Exactly two requests, one second apart. A second request sent with the old stamp and tried
    // again after a refusal would add a third entry and fail.
    EXPECT_EQ(signed_at, (std::vector<std::string>{std::to_string(start), std::to_string(start + 1)}));
}

TEST_F(Downloads, AFailedDownloadLeavesTheOthersAndItsPlaceInTheTotals) {
    // The server refuses beta alone; the other two packages are served as usual.
    parts.backend.arm_fault({{"path", "/api/client/drivers/download/beta.inf"}, {"status", 403}, {"body", "{}"}});
    const DownloadResult result =
        run({record("alpha.inf", "Alpha"), record("beta.inf", "Beta"), record("gamma.inf", "Gamma")});
    EXPECT_EQ(result.success.size(), 2u);
    ASSERT_EQ(result.failed.size(), 1u);
    EXPECT_EQ(result.failed[0].device_name, "Beta");
    // The first entry is the report at the start, then comes one for each package that ends, and
    // the last repeats the final state. The failed package counts as done, so the totals still
    // reach 3 of 3.
    EXPECT_EQ(reports.totals, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}, {3, 3}}));
    // Percentages count what arrived: two whole packages of three make 200 / 3, rounded down to
    // 66. The bar stays there, although the totals say 3 of 3.
    EXPECT_EQ(reports.percent.back(), 66);
    const auto errs = errors();
    ASSERT_EQ(errs.size(), 1u);
    EXPECT_TRUE(errs[0].starts_with("Error downloading Beta: Beta download cycle dropped: HTTP 403")) << errs[0];
    // Neither a beta.inf nor a part file of it may remain.
    EXPECT_EQ(folder_names(), (std::vector<std::string>{"alpha.inf", "gamma.inf"}));
}

TEST_F(Downloads, DigestMismatchKeepsTheOlderFileAndSaysWhy) {
    fs::create_directories(folder);
    test::write_file(folder / "alpha.inf", "older package");
    json r = record("alpha.inf", "Alpha");
    const std::string actual = r["sha256"];
    // Well-formed but wrong, so the record passes the manifest check and fails only after the
    // package has been fetched and hashed.
    r["sha256"] = std::string(64, 'A');
    const DownloadResult result = run({r});
    ASSERT_EQ(result.failed.size(), 1u);
    // The older package is the one entry left, so the rejected download was removed and never took
    // its name.
    EXPECT_EQ(folder_names(), std::vector<std::string>{"alpha.inf"});
    EXPECT_EQ(test::read_file(folder / "alpha.inf"), "older package");
    ASSERT_EQ(errors().size(), 1u);
    // The message shows the expected digest as the record spells it, in capitals, beside the
    // digest worked out from the received bytes.
    EXPECT_EQ(errors()[0],
              "Error downloading Alpha: Alpha download cycle dropped: SHA256 mismatch for Alpha\nExpected: " +
                  std::string(64, 'A') + "\nActual:   " + actual);

    // The right digest replaces the older file only now.
    r["sha256"] = actual;
    // A signed request repeated within the same second reads as a replay.
    next_second();
    ASSERT_EQ(run({r}).success.size(), 1u) << errors().back();
    EXPECT_EQ(test::read_file(folder / "alpha.inf"), test::read_file(parts.catalogue.package("alpha.inf")));
}

// A link planted where the part file goes must not carry the download (or
// a rejected one) outside the folder.
TEST_F(Downloads, APlantedPartLinkIsNeverWrittenThrough) {
    // The folder has to exist before the run, because the link is put into it by the test.
    fs::create_directories(folder);
    test::TempDir elsewhere;
    const fs::path victim = elsewhere / "victim.txt";
    test::write_file(victim, "keep me");
    json r = record("alpha.inf", "Alpha");
    const std::string right = r["sha256"];
    // The wrong digest goes first and the right one second, so both the path that rejects a
    // package and the one that keeps it meet a link. The final checks on alpha.inf depend on this
    // order.
    for (const std::string& digest : {std::string(64, 'a'), right}) {
        SCOPED_TRACE(digest);
        // Removes the link itself, not the file it points to, and does nothing if there is none.
        // Without it create_symlink would throw if the name were still taken.
        fs::remove(folder / "alpha.inf.part");
        fs::create_symlink(victim, folder / "alpha.inf.part");
        r["sha256"] = digest;
        next_second();  // no replayed signature
        const DownloadResult result = run({r});
        EXPECT_EQ(result.success.size(), digest == right ? 1u : 0u);
        EXPECT_EQ(test::read_file(victim), "keep me");
        // Holds both when the name is gone and when a regular file has replaced the link.
        EXPECT_FALSE(fs::is_symlink(folder / "alpha.inf.part"));
    }
    EXPECT_EQ(folder_names(), std::vector<std::string>{"alpha.inf"});
    EXPECT_EQ(test::read_file(folder / "alpha.inf"), test::read_file(parts.catalogue.package("alpha.inf")));
}

TEST_F(Downloads, AnswerWithoutLengthReportsOnlyItsEnd) {
    // 201 bytes sent in pieces without a length.
    parts.backend.arm_fault({{"path", "/api/client/drivers/download/alpha.inf"}, {"mode", "drip"}, {"interval_ms", 1}});
    json r = record("alpha.inf", "Alpha");
    // The digest must match the body the backend drips out, an opening brace and 200 spaces, not
    // the catalogue's package; otherwise the download would fail its check.
    r["sha256"] = sha256_hex("{" + std::string(200, ' '));
    const DownloadResult result = run({r});
    ASSERT_EQ(result.success.size(), 1u);
    // Without a length there is nothing to divide by, so no percentage can be given on the way and
    // 100 is the single report.
    EXPECT_EQ(reports.percent, std::vector<int>{100});
}

TEST_F(Downloads, RecordsOfOneDeviceShareOneEntryInTheCurrentText) {
    // The slow first package is still arriving when the second one starts.
    parts.backend.arm_fault({{"path", "/api/client/drivers/download/alpha.inf"}, {"mode", "drip"}, {"interval_ms", 5}});
    json a = record("alpha.inf", "Alpha");
    a["sha256"] = sha256_hex("{" + std::string(200, ' '));
    json b = record("beta.inf", "Beta");
    // Both records now belong to one device, though they keep different names and packages.
    b["device_id"] = a["device_id"];
    const DownloadResult result = run({a, b});
    EXPECT_EQ(result.success.size(), 2u);
    // Either thread may take the shared entry first; it never names both.
    std::vector<std::string> current = reports.current;
    std::sort(current.begin(), current.end());
    // Two texts with one name each. Two separate devices would give a text such as \"2 drivers:
    // Alpha, Beta\" while both are running, as in the earlier case with two packages.
    EXPECT_EQ(current, (std::vector<std::string>{"Alpha", "Beta"})) << ::testing::PrintToString(reports.current);
}

// Tries a parent step, a full address on another host, an address without a scheme, and parent
// steps written as percent escapes. None may be fetched, and nothing may reach the folder.
TEST_F(Downloads, AddressesThatLeaveTheServerBaseAreRefused) {
    std::vector<json> records;
    for (const std::string url :
         {"/../admin", "https://elsewhere.example/x.inf", "//elsewhere.example/x", "/drivers/%2e%2e/x"}) {
        json r = record("alpha.inf", "Url" + std::to_string(records.size()));
        r["download_url"] = url;
        records.push_back(r);
    }
    const DownloadResult result = run(records);
    EXPECT_EQ(result.failed.size(), records.size());
    // These records are dropped as failed downloads, not as invalid manifests: the address field
    // is present, and what it points to is the reason for the refusal.
    for (const auto& e : errors()) EXPECT_NE(e.find("download cycle dropped: "), std::string::npos) << e;
    EXPECT_TRUE(folder_names().empty());
}

// Shows the naming rule alone. Folders and a drive prefix are cut off first, then the rest is
// judged: LPT9 is a reserved Windows device name and is refused even without an extension, while
// console.inf merely begins like CON and passes.
TEST(DownloadNames, SafeBaseNames) {
    EXPECT_EQ(safe_package_file_name("C:\\Drivers\\pkg.cab"), "pkg.cab");
    EXPECT_EQ(safe_package_file_name("a/b/c.zip"), "c.zip");
    EXPECT_EQ(safe_package_file_name("D:setup.exe"), "setup.exe");
    EXPECT_EQ(safe_package_file_name("console.inf"), "console.inf");
    EXPECT_EQ(safe_package_file_name("LPT9"), std::nullopt);
    EXPECT_EQ(safe_package_file_name("x?.inf"), std::nullopt);
}

}  // namespace
}  // namespace quorvane
