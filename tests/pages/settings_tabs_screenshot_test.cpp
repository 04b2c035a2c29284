#include <gtest/gtest.h>

#include <QImage>

#include "pages/settings_fixture.h"
#include "support/screenshot_checks.h"

namespace quorvane {
namespace {

using nlohmann::json;
using test::has_colour;
using test::parse_rects;

// Both tabs on a real X server (Xvfb), at the size of the window's page area.
class SettingsTabsScreenshot : public ::testing::Test, public test::SettingsMachine {
protected:
    test::ChildResult shoot(const std::string& tab) {
        store.close();
        auto child_env = sim.env();
        child_env["TZ"] = "Etc/GMT-1";
        return test::run_screenshot_program("settings_tab_shot", {home.path().string(), home.path().string(), tab},
                                            child_env);
    }
    std::vector<std::string> cut_lines(const std::string& out) {
        std::vector<std::string> cut;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("cut ", 0) == 0) cut.push_back(line);
        return cut;
    }
};

TEST_F(SettingsTabsScreenshot, TheRestorePointTabShowsItsListWhole) {
    set_points(json::array({point(12, "Quorvane Driver Update", "MODIFY_SETTINGS", 1740920832),
                            point(3, "Scheduled Checkpoint", 7, 1740834432)}));
    const auto result = shoot("restore");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_TRUE(cut_lines(result.out).empty()) << result.out;
    EXPECT_EQ(test::layout_faults(result.out), std::vector<std::string>{});
    const auto rects = parse_rects(result.out);
    QImage shot(QString::fromStdString((home / "restore.png").string()));
    ASSERT_FALSE(shot.isNull());
    test::expect_look((home / "restore.png").string(), "settings-restore-point");
    EXPECT_TRUE(has_colour(shot, rects.at("remove"), QColor("#e53e3e"), 4)) << "Remove is active: a row is chosen";
    EXPECT_TRUE(has_colour(shot, rects.at("restore"), QColor("#2b7cff"), 4));
    const QRect table = rects.at("table");
    EXPECT_TRUE(has_colour(shot, QRect(table.left(), table.top(), table.width(), 38), QColor("#252b3d"), 3))
        << "header";
    EXPECT_TRUE(has_colour(shot, table, QColor("#2b7cff"), 4)) << "the chosen row";
}

TEST_F(SettingsTabsScreenshot, TheScheduleTabShowsItsFormWhole) {
    store.set_setting(AppDbSettings::SCHEDULE_RUN,
                      R"({"enabled": true, "type": "weekly", "time": "21:05:00", "days": [2, 6]})");
    const auto result = shoot("schedule");
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_TRUE(cut_lines(result.out).empty()) << result.out;
    EXPECT_EQ(test::layout_faults(result.out), std::vector<std::string>{});
    const auto rects = parse_rects(result.out);
    QImage shot(QString::fromStdString((home / "schedule.png").string()));
    ASSERT_FALSE(shot.isNull());
    test::expect_look((home / "schedule.png").string(), "settings-schedule",
                      {{rects.at("next_run_row"), "the next run is counted from today"},
                       {rects.at("start_date"), "the start date shows today"}});
    EXPECT_TRUE(has_colour(shot, rects.at("next_run"), QColor("#2b7cff"), 30)) << "the run in blue";
    EXPECT_TRUE(has_colour(shot, rects.at("save"), QColor("#2b7cff"), 4));
}

}  // namespace
}  // namespace quorvane
