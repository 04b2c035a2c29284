#include "engine/system_cleaner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "engine/cleaner_workers.h"
#include "support/core_app.h"
#include "support/signal_log.h"
#include "support/simulated_user.h"
#include "support/temp_dir.h"
#include "support/worker_run.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::write_file;

TEST(FormatSize, ChoosesTheUnitBeforeRounding) {
    constexpr std::int64_t KB = 1024, TB = KB * KB * KB * KB;
    const std::vector<std::pair<std::int64_t, std::string>> cases{
        {0, "0.00 B"},
        {1023, "1023.00 B"},
        {1024, "1.00 KB"},
        {1536, "1.50 KB"},
        {1048575, "1024.00 KB"},
        {1048576, "1.00 MB"},
        {5 * KB * KB * KB, "5.00 GB"},
        {1024 * TB, "1024.00 TB"},
        {3 * 1024 * TB, "3072.00 TB"},
    };
    for (const auto& [size, text] : cases) EXPECT_EQ(SystemCleaner::format_size(size), text) << size;
}

class Cleaner : public ::testing::Test {
protected:
    std::int64_t size_of(const std::string& name) { return cleaner().item_size(name, cleaner().get_browser_paths()); }
    SystemCleaner& cleaner() {
        if (!cleaner_) cleaner_.emplace();
        return *cleaner_;
    }
    fs::path chrome_cache() const {
        return user.localappdata / "Google" / "Chrome" / "User Data" / "Default" / "Cache";
    }
    fs::path firefox_profiles() const { return user.appdata / "Mozilla" / "Firefox" / "Profiles"; }

    test::TempDir outside;
    test::SimulatedUser user;
    std::optional<SystemCleaner> cleaner_;
};

TEST_F(Cleaner, TargetsNameTheirPlacesAndBrowsersAppearWhenTheirCacheExists) {
    std::vector<std::tuple<std::string, std::string, std::optional<fs::path>>> got;
    for (const auto& t : cleaner().targets()) got.emplace_back(t.name, t.folder_text, t.folder);
    const std::vector<std::tuple<std::string, std::string, std::optional<fs::path>>> expected{
        {"Junk File Clean", "C:\\Windows\\Temp", user.windows / "Temp"},
        {"Privacy Sweep", "C:\\Users\\user\\AppData\\Local\\Temp", user.temp},
        {"Memory Dumps", "C:\\Windows\\Minidump", user.windows / "Minidump"},
        {"Windows Logs", "C:\\Windows\\Logs", user.windows / "Logs"},
        {"Recycle Bin", "Recycle Bin", std::nullopt},
    };
    EXPECT_EQ(got, expected);

    EXPECT_TRUE(cleaner().get_browser_paths().empty());
    fs::create_directories(chrome_cache());
    fs::create_directories(firefox_profiles());
    fs::create_directories(user.appdata / "Opera Software" / "Opera Stable" / "Cache");
    const BrowserPaths expected_browsers{{"Google Chrome", chrome_cache()},
                                         {"Opera", user.appdata / "Opera Software" / "Opera Stable" / "Cache"},
                                         {"Mozilla Firefox", firefox_profiles()}};
    EXPECT_EQ(cleaner().get_browser_paths(), expected_browsers);
    user.env().set("LOCALAPPDATA", std::nullopt);
    EXPECT_EQ(cleaner().get_browser_paths().front().first, "Opera");

    // Without a simulated machine the fixed folders and the temporary folder are missing.
    user.env().set("QRVN_SIM_ROOT", std::nullopt);
    for (const auto& t : SystemCleaner().targets()) EXPECT_FALSE(t.folder) << t.name;
}

TEST_F(Cleaner, FirefoxCountsOnlyEachProfilesCache) {
    write_file(firefox_profiles() / "a.default" / "cache2" / "entries" / "1", std::string(300, 'x'));
    write_file(firefox_profiles() / "a.default" / "places.sqlite", std::string(5000, 'p'));
    fs::create_directories(firefox_profiles() / "b.empty");
    write_file(firefox_profiles() / "profiles.ini", "[General]");
    write_file(outside / "cache2" / "keep", "outside");
    fs::create_directory_symlink(outside.path(), firefox_profiles() / "c.linked");

    EXPECT_EQ(size_of("Mozilla Firefox"), 300);
    EXPECT_EQ(cleaner().clean_selected({"Mozilla Firefox"}), 300);
    EXPECT_TRUE(fs::is_directory(firefox_profiles() / "a.default" / "cache2"));
    EXPECT_TRUE(fs::is_empty(firefox_profiles() / "a.default" / "cache2"));
    EXPECT_EQ(read_file(firefox_profiles() / "a.default" / "places.sqlite").size(), 5000u);
    EXPECT_EQ(read_file(outside / "cache2" / "keep"), "outside");
}

TEST_F(Cleaner, FreesOnlyTheNamedItemsAndCountsWhatReallyWent) {
    write_file(user.windows / "Temp" / "a.tmp", std::string(100, 'a'));
    write_file(user.temp / "b" / "c.tmp", std::string(200, 'b'));
    write_file(user.temp / "pinned.tmp", std::string(50, 'p'));
    fs::permissions(user.temp / "pinned.tmp", fs::perms::owner_read);
    write_file(user.windows / "Logs" / "cbs.log", std::string(400, 'l'));
    write_file(chrome_cache() / "data_1", std::string(800, 'c'));
    write_file(user.root / "$Recycle.Bin" / "$R1", std::string(1000, 'r'));
    write_file(user.drive('D') / "$Recycle.Bin" / "$R2", std::string(24, 'r'));

    EXPECT_EQ(size_of("Privacy Sweep"), 250);
    EXPECT_EQ(size_of("Memory Dumps"), 0);  // no Minidump folder on this machine
    EXPECT_EQ(size_of("Recycle Bin"), 1024);
    EXPECT_EQ(size_of("Nothing Of That Name"), 0);
    EXPECT_EQ(cleaner().clean_selected({}), 0);
    EXPECT_EQ(cleaner().clean_selected({"Nothing Of That Name", "Memory Dumps"}), 0);

    EXPECT_EQ(cleaner().clean_selected({"Privacy Sweep", "Google Chrome", "Recycle Bin"}), 200 + 800 + 1024);
    EXPECT_EQ(read_file(user.temp / "pinned.tmp").size(), 50u);
    EXPECT_FALSE(fs::exists(user.temp / "b"));
    EXPECT_TRUE(fs::is_directory(chrome_cache()));
    EXPECT_EQ(size_of("Recycle Bin"), 0);
    EXPECT_EQ(read_file(user.windows / "Temp" / "a.tmp").size(), 100u);
    EXPECT_EQ(read_file(user.windows / "Logs" / "cbs.log").size(), 400u);
}

// A worker's signals in the order they came: "status" (heading, path, percent),
// "task" and "total" percentages, and "finished".
struct Seen : test::SignalLog {
    explicit Seen(ScanWorker& worker) {
        record(&worker, &ScanWorker::status_changed, "status");
        record(&worker, &ScanWorker::finished, "finished");
    }
    explicit Seen(CleanWorker& worker) {
        record(&worker, &CleanWorker::task_progress, "task");
        record(&worker, &CleanWorker::progress, "total");
        record(&worker, &CleanWorker::finished, "finished");
    }
    std::vector<std::tuple<QString, QString, int>> statuses() const {
        std::vector<std::tuple<QString, QString, int>> out;
        for (const QVariantList& a : of("status")) out.emplace_back(a[0].toString(), a[1].toString(), a[2].toInt());
        return out;
    }
    std::optional<CleanerSizes> results() const {
        const auto all = values<CleanerSizes>("finished");
        if (all.size() != 1) return std::nullopt;
        return all.front();
    }
};

TEST_F(Cleaner, ScanReportsEveryTargetThenEveryBrowserWithRisingPercentages) {
    const std::vector<std::pair<int, std::vector<int>>> browser_cases{
        {0, {}}, {1, {100}}, {2, {75, 100}}, {3, {66, 83, 100}}, {4, {62, 75, 87, 100}}};
    const std::vector<fs::path> caches{chrome_cache(),
                                       user.localappdata / "Microsoft" / "Edge" / "User Data" / "Default" / "Cache",
                                       user.appdata / "Opera Software" / "Opera Stable" / "Cache", firefox_profiles()};
    write_file(user.windows / "Temp" / "x", std::string(10, 'x'));
    for (const auto& [m, percents] : browser_cases) {
        SCOPED_TRACE(m);
        if (m > 0) fs::create_directories(caches[m - 1]);
        ScanWorker worker(ScanPauses{std::chrono::milliseconds(0), std::chrono::milliseconds(0)});
        const Seen seen(worker);
        worker.run();

        const auto statuses = seen.statuses();
        std::vector<int> got;
        for (const auto& s : statuses) got.push_back(std::get<2>(s));
        std::vector<int> expected{10, 20, 30, 40, 50};
        expected.insert(expected.end(), percents.begin(), percents.end());
        expected.push_back(100);
        EXPECT_EQ(got, expected);
        EXPECT_EQ(statuses[1],
                  std::make_tuple(QString("Scanning Folders"), QString("C:\\Users\\user\\AppData\\Local\\Temp"), 20));
        EXPECT_EQ(std::get<1>(statuses[4]), "Recycle Bin");
        EXPECT_EQ(statuses.back(), std::make_tuple(QString("Scan Complete"), QString(), 100));
        if (m > 0) {
            EXPECT_EQ(statuses[5], std::make_tuple(QString("Scanning Your Browsers"),
                                                   QString("Checking Google Chrome..."), percents[0]));
        }
        const auto results = seen.results();
        ASSERT_TRUE(results);
        ASSERT_EQ(results->size(), 5u + m);
        EXPECT_EQ(results->front(), (std::pair<std::string, std::int64_t>{"Junk File Clean", 10}));
    }
}

TEST_F(Cleaner, CleanReportsEachItemAndEndsWithTheTotal) {
    write_file(user.windows / "Logs" / "a", std::string(7, 'a'));
    struct Case {
        std::vector<std::string> items;
        std::vector<std::string> reported;
        qint64 freed;
    };
    const std::vector<Case> cases{
        {{}, {}, 0},
        {{"Recycle Bin"}, {"task 0", "task 100", "total 100"}, 0},
        {{"Junk File Clean", "Windows Logs", "Opera"},
         {"task 0", "task 100", "total 33", "task 0", "task 100", "total 66", "task 0", "task 100", "total 100"},
         7},
    };
    for (const auto& c : cases) {
        CleanWorker worker(c.items);
        const Seen seen(worker);
        worker.run();
        auto expected = c.reported;
        expected.push_back("finished " + std::to_string(c.freed));  // one, last
        EXPECT_EQ(seen.lines(), expected);
    }
    std::vector<std::string> nine(9, "Memory Dumps");
    CleanWorker worker(nine);
    const Seen seen(worker);
    worker.run();
    EXPECT_EQ(seen.values<int>("total"), (std::vector<int>{11, 22, 33, 44, 55, 66, 77, 88, 100}));
}

// A stop reaches a scan inside its pause and a clean between its items; each run
// still ends with its one finished signal, and a stopped clean deletes nothing further.
TEST_F(Cleaner, StoppedWorkersEndWithTheirFinishedSignal) {
    test::core_app();
    write_file(user.windows / "Logs" / "a", "abc");
    ScanWorker scan(ScanPauses{std::chrono::hours(1), std::chrono::hours(1)});
    const Seen seen(scan);
    // The first status comes just before the first pause: the stop lands inside it.
    QObject::connect(&scan, &ScanWorker::status_changed, &seen, [&scan] { scan.request_stop(); });
    ASSERT_TRUE(test::run_worker(scan, 30000));
    EXPECT_EQ(seen.count("status"), 1);
    const auto results = seen.results();
    ASSERT_TRUE(results);
    EXPECT_TRUE(results->empty());

    CleanWorker clean({"Windows Logs"});
    const Seen cleaned(clean);
    clean.request_stop();
    clean.run();
    EXPECT_EQ(cleaned.lines(), std::vector<std::string>{"finished 0"});
    EXPECT_EQ(read_file(user.windows / "Logs" / "a"), "abc");
}

}  // namespace
}  // namespace quorvane
