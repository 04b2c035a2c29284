// The screens no other screenshot test draws, compared with their reference
// pictures on a real X server (Xvfb): the intro screens in the main window, the
// message box and the two notices, the collapsed navigation column.

#include <gtest/gtest.h>

#include "support/fixed_host.h"
#include "support/screenshot_checks.h"
#include "support/temp_dir.h"

namespace quorvane {
namespace {

struct LooksScreenshot : ::testing::TestWithParam<const char*> {};

TEST_P(LooksScreenshot, EachScreenLooksAsItsReference) {
    const std::string mode = GetParam();
    test::TempDir dir;
    test::FixedHost host;
    auto env = host.env();
    env["HOME"] = dir.path().string();
    const auto result =
        test::run_screenshot_program("looks_shot", {mode, dir.path().string(), dir.path().string()}, env);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out.find("cut "), std::string::npos) << result.out;
    EXPECT_EQ(test::layout_faults(result.out), std::vector<std::string>{});
    const std::map<std::string, std::vector<std::string>> looks{
        {"intros", {"intro-scan", "intro-backup", "intro-restore", "intro-cleaner"}},
        {"boxes", {"box-success", "box-error", "box-confirm", "consent", "install-notice"}},
        {"chrome", {"chrome-collapsed"}}};
    const auto rects = test::parse_rects(result.out);
    std::vector<test::LookMask> masks;
    if (rects.count("storage_value"))
        masks.push_back(
            {rects.at("storage_value"), "the storage size is that of the file system the test's folder lies on"});
    for (const std::string& look : looks.at(mode)) test::expect_look((dir / (look + ".png")).string(), look, masks);
}

INSTANTIATE_TEST_SUITE_P(Screens, LooksScreenshot, ::testing::Values("intros", "boxes", "chrome"));

}  // namespace
}  // namespace quorvane
