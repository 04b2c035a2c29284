#include "platform/shell_open.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "support/temp_dir.h"

namespace quorvane {
namespace {

// Puts `dir` alone on PATH for the life of the object.
class PathOverride {
public:
    explicit PathOverride(const std::filesystem::path& dir) {
        if (const char* old = std::getenv("PATH")) saved_ = old;
        ::setenv("PATH", dir.c_str(), 1);
    }
    ~PathOverride() { ::setenv("PATH", saved_.c_str(), 1); }

private:
    std::string saved_;
};

bool wait_for_file(const std::filesystem::path& file) {
    for (int i = 0; i < 500; ++i) {
        if (std::filesystem::exists(file) && !test::read_file(file).empty()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(ShellOpen, HandsTheTargetToTheDesktopHandlerAsOneArgument) {
    test::TempDir dir;
    const auto record = dir.path() / "opened.txt";
    const auto handler = dir.path() / "xdg-open";
    test::write_file(handler, "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + record.string() + ".tmp'\nmv '" +
                                  record.string() + ".tmp' '" + record.string() + "'\n");
    ::chmod(handler.c_str(), 0755);
    PathOverride path(dir.path().string() + ":/usr/bin:/bin");

    const std::string url = "https://example.test/support?q=a b;$(id)";
    EXPECT_TRUE(platform::open_with_default_handler(url));
    ASSERT_TRUE(wait_for_file(record));
    EXPECT_EQ(test::read_file(record), "1|" + url);
}

TEST(ShellOpen, ReportsFailureWhenNoHandlerExistsOrTheTargetIsRefused) {
    test::TempDir dir;
    PathOverride path(dir.path());  // no xdg-open there
    EXPECT_FALSE(platform::open_with_default_handler("https://example.test/"));
    EXPECT_FALSE(platform::open_with_default_handler(""));
    EXPECT_FALSE(platform::open_with_default_handler("--version"));
}

}  // namespace
}  // namespace quorvane
