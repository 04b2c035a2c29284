// The screens no other screenshot test draws, compared with their reference
// pictures on a real X server (Xvfb): the intro screens in the main window, the
// message box and the two notices.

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
    const std::vector<std::string> looks =
        mode == "intros"
            ? std::vector<std::string>{"intro-scan", "intro-backup", "intro-restore", "intro-cleaner"}
            : std::vector<std::string>{"box-success", "box-error", "box-confirm", "consent", "install-notice"};
    for (const std::string& look : looks) test::expect_look((dir / (look + ".png")).string(), look);
}

INSTANTIATE_TEST_SUITE_P(Screens, LooksScreenshot, ::testing::Values("intros", "boxes"));

}  // namespace
}  // namespace quorvane
