#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "platform/app_logger.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

using namespace quorvane;
using namespace quorvane::test;
namespace fs = std::filesystem;

namespace {

const std::string kStamp = R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})";

std::vector<std::string> split_records(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t pos; (pos = text.find("\r\n", start)) != std::string::npos; start = pos + 2)
        lines.push_back(text.substr(start, pos - start));
    EXPECT_EQ(start, text.size()) << "text after the last CR LF";
    return lines;
}

std::chrono::system_clock::time_point local_time(int year, int month, int day, int hour, int min, int sec) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = min;
    tm.tm_sec = sec;
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

std::string epoch_text(std::chrono::system_clock::time_point t) {
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count());
}

}  // namespace

TEST(Logging, WritesWarningsAndUpInTheExactFormat) {
    TempDir home;
    const auto result = run_child({helper_path("log_writer"), "appdata"}, {{"APPDATA", home.path().string()}});
    ASSERT_EQ(result.exit_code, 0) << result.err;

    const fs::path file = home / "Halvenstrand/Quorvane/logs" / daily_log_file_name(std::chrono::system_clock::now());
    ASSERT_TRUE(fs::exists(file)) << file;
    const std::string text = read_file(file);
    const std::regex expected("^" + kStamp + R"( \[WARNING\] warning record\r\n)" + kStamp +
                              R"( \[ERROR\] two\r\nlines\r\n$)");
    EXPECT_TRUE(std::regex_match(text, expected)) << text;
    EXPECT_EQ(text.find("info record"), std::string::npos);
}

TEST(Logging, UnusableAppDataFolderFallsBackToStderr) {
    TempDir home;
    write_file(home / "not-a-folder", "x");
    const auto result =
        run_child({helper_path("log_writer"), "appdata"}, {{"APPDATA", (home / "not-a-folder").string()}});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_NE(result.err.find("logging to stderr only"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("[WARNING] warning record"), std::string::npos) << result.err;

    const auto unset =
        run_child({helper_path("log_writer"), "appdata"}, {{"APPDATA", ""}, {"XDG_CONFIG_HOME", ""}, {"HOME", ""}});
    EXPECT_EQ(unset.exit_code, 0);
    EXPECT_NE(unset.err.find("APPDATA is not set"), std::string::npos) << unset.err;
}

TEST(Logging, NothingIsWrittenThroughALinkInPlaceOfTheFolderOrTheDaysFile) {
    const struct {
        const char* name;
        bool folder_link;  // else the day's file is the link
    } cases[] = {{"logs folder", true}, {"day's file", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir home;
        const fs::path logs = home / "Halvenstrand/Quorvane/logs";
        fs::create_directories(home / "ssh");
        write_file(home / "ssh" / "authorized_keys", "KEY");
        if (c.folder_link) {
            fs::create_directories(logs.parent_path());
            fs::create_directory_symlink(home / "ssh", logs);
        } else {
            fs::create_directories(logs);
            fs::create_symlink(home / "ssh" / "authorized_keys",
                               logs / daily_log_file_name(std::chrono::system_clock::now()));
        }
        const auto result = run_child({helper_path("log_writer"), "appdata"}, {{"APPDATA", home.path().string()}});
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_NE(result.err.find("is a link"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("logging to stderr only"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("[WARNING] warning record"), std::string::npos) << result.err;
        EXPECT_EQ(read_file(home / "ssh" / "authorized_keys"), "KEY");
        EXPECT_EQ(std::distance(fs::directory_iterator(home / "ssh"), fs::directory_iterator()), 1);
    }
}

// Two processes of four threads each append to one file: only whole records,
// none lost, none of INFO; the file is named after each process's start day.
TEST(Logging, ConcurrentWritersLeaveWholeLinesInTheStartDayFile) {
    TempDir dir;
    const auto before_midnight = local_time(2020, 1, 1, 23, 59, 59);
    const auto after_midnight = before_midnight + std::chrono::seconds(1);
    constexpr int kThreads = 4, kRecords = 300;

    const std::string writer = helper_path("log_writer");
    const auto threads = std::to_string(kThreads), records = std::to_string(kRecords);
    const int a =
        start_child({writer, "burst", dir.path().string(), "A", threads, records, epoch_text(before_midnight)});
    const int b =
        start_child({writer, "burst", dir.path().string(), "B", threads, records, epoch_text(before_midnight)});
    const int c = start_child({writer, "burst", dir.path().string(), "C", "1", "1", epoch_text(after_midnight)});
    ASSERT_EQ(wait_child(a), 0);
    ASSERT_EQ(wait_child(b), 0);
    ASSERT_EQ(wait_child(c), 0);

    EXPECT_NE(read_file(dir / "app_2020-01-02.log").find("[WARNING] C-0-0 x"), std::string::npos);
    const auto lines = split_records(read_file(dir / "app_2020-01-01.log"));
    ASSERT_EQ(lines.size(), 2u * kThreads * kRecords);

    const std::regex shape("^" + kStamp + R"( \[WARNING\] ([AB])-(\d+)-(\d+) (x*)\|$)");
    std::set<std::string> seen;
    for (const auto& line : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, shape)) << line.substr(0, 200);
        const int i = std::stoi(m[3]);
        EXPECT_EQ(m[4].length(), i % 7 == 0 ? 20000 : i % 50);
        seen.insert(m[1].str() + "-" + m[2].str() + "-" + m[3].str());
    }
    EXPECT_EQ(seen.size(), lines.size());
}

TEST(Logging, CleanupDeletesOnlyOldDailyLogs) {
    TempDir dir;
    const auto age = [&](const std::string& name, int days) {
        const fs::path path = dir / name;
        write_file(path, "x");
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(24 * days));
        return path;
    };
    const auto old_log = age("app_2020-01-01.log", 31);
    const auto recent_log = age("app_2020-02-01.log", 29);
    const auto other_name = age("notes.log", 60);
    const auto other_prefix = age("app_2020-01-01.txt", 60);
    const auto nested = age("sub/app_2019-01-01.log", 60);
    fs::create_directories(dir / "app_folder.log");
    fs::last_write_time(dir / "app_folder.log", fs::file_time_type::clock::now() - std::chrono::hours(24 * 60));

    cleanup_old_logs(dir.path());

    EXPECT_FALSE(fs::exists(old_log));
    EXPECT_TRUE(fs::exists(recent_log));
    EXPECT_TRUE(fs::exists(other_name));
    EXPECT_TRUE(fs::exists(other_prefix));
    EXPECT_TRUE(fs::exists(nested));
    EXPECT_TRUE(fs::exists(dir / "app_folder.log"));

    EXPECT_NO_THROW(cleanup_old_logs(dir / "missing"));
    EXPECT_NO_THROW(AppLogger::clean_old_logs());

    // A link in the folder's place leads nowhere: what it points at is not cleaned.
    const auto elsewhere = age("elsewhere/app_2020-01-01.log", 60);
    fs::create_directory_symlink(dir / "elsewhere", dir / "linked");
    cleanup_old_logs(dir / "linked");
    EXPECT_TRUE(fs::exists(elsewhere));
}
