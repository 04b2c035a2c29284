#include "platform/shell_open.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "support/desktop_handler.h"
#include "support/temp_dir.h"

namespace quorvane {
namespace {

bool wait_for_file(const std::filesystem::path& file) {
    for (int i = 0; i < 500; ++i) {
        if (std::filesystem::exists(file) && !test::read_file(file).empty()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(ShellOpen, HandsTheTargetToTheDesktopHandlerAsOneArgument) {
    test::DesktopHandlerStandIn handler("'%s|%s' \"$#\" \"$1\"");
    const auto record = handler.record();

    const std::string url = "https://example.test/support?q=a b;$(id)";
    EXPECT_TRUE(platform::open_with_default_handler(url));
    ASSERT_TRUE(wait_for_file(record));
    EXPECT_EQ(test::read_file(record), "1|" + url);
}

TEST(ShellOpen, ReportsFailureWhenNoHandlerExistsOrTheTargetIsRefused) {
    test::TempDir dir;
    test::PathOverride path(dir.path());  // no xdg-open there
    EXPECT_FALSE(platform::open_with_default_handler("https://example.test/"));
    EXPECT_FALSE(platform::open_with_default_handler(""));
    EXPECT_FALSE(platform::open_with_default_handler("--version"));
}

}  // namespace
}  // namespace quorvane
