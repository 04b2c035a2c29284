// The Overview and the Settings tabs as a user meets them, in the main window
// on a real X server, on an injected machine: the system report reaches the
// Overview through the window, and no text of these pages is cut off.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <filesystem>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "support/backend_fixture.h"
#include "support/fixed_host.h"
#include "support/screenshot_checks.h"
#include "support/simulated_user.h"
#include "support/temp_dir.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

class ToolsScreenshot : public ::testing::Test {
protected:
    std::map<std::string, std::string> env() const {
        std::map<std::string, std::string> vars = host.env();
        vars["HOME"] = user.profile.string();
        for (const char* name :
             {"QRVN_SIM_ROOT", "USERPROFILE", "APPDATA", "LOCALAPPDATA", "TEMP", "TMP", "SystemRoot"})
            vars[name] = std::getenv(name);
        return vars;
    }

    test::TempDir out;
    test::FixedHost host;
    test::BackendProcess backend;
    test::SimulatedUser user;
};

TEST_F(ToolsScreenshot, OverviewAndSettingsTabsShowTheirTextsWhole) {
    const auto result = test::run_screenshot_program(
        "tools_shot", {out.path().string(), (user.root / "store").string(), backend.client_base(), backend.ca_bundle()},
        env());
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const auto shown = nlohmann::json::parse(test::read_file(out / "pages.json"));
    std::printf("%s\n", shown.dump(2).c_str());

    // The report of the injected machine reached the Overview through the window.
    const auto& values = shown["overview"];
    EXPECT_EQ(values["processor"], "Overview CPU @ 3.00GHz");
    EXPECT_TRUE(values["system"].get<std::string>().ends_with(" (64-bit)")) << values["system"];
    EXPECT_EQ(values["memory"].get<std::string>().rfind("16.0 GB ", 0), 0u) << values["memory"];
    EXPECT_EQ(values["status"], "No scan performed yet");
    for (const char* whole : {"processor", "memory", "storage"})
        EXPECT_EQ(values[std::string(whole) + "_drawn"], values[whole]) << whole << " fits its row";
    for (const char* page : {"overview", "general", "drivers", "about", "ignore"})
        EXPECT_EQ(shown["cut"][page], nlohmann::json::array()) << page << ": " << shown["cut"][page].dump(2);

    const auto rects = test::parse_rects(result.out);
    const std::vector<test::LookMask> none, year{{rects.at("copyright"), "the copyright line shows this year"}},
        storage{{rects.at("storage_value"), "the storage size is that of the file system the test's folder lies on"}};
    for (const auto& [png, look, masks] :
         {std::tuple{"overview", "overview", storage}, std::tuple{"overview-busy", "overview-busy", storage},
          std::tuple{"general", "settings-general", none}, std::tuple{"drivers", "settings-drivers", none},
          std::tuple{"about", "settings-about", year}, std::tuple{"ignore", "settings-ignore", none}})
        test::expect_look((out / (std::string(png) + ".png")).string(), look, masks);
    EXPECT_EQ(test::layout_faults(result.out), std::vector<std::string>{});
    const QImage overview(QString::fromStdString((out / "overview.png").string()));
    ASSERT_EQ(overview.size(), QSize(1100, 640));
    EXPECT_TRUE(test::has_colour(overview, rects.at("status_text"), QColor("#f5c45c"), 40)) << "status text";
    EXPECT_TRUE(test::has_colour(overview, rects.at("right_panel"), QColor("#111827"), 2)) << "right panel";
    EXPECT_TRUE(test::has_colour(overview, rects.at("main_card"), QColor("#1e293b"), 2)) << "main card";
    const QImage general(QString::fromStdString((out / "general.png").string()));
    EXPECT_TRUE(test::has_colour(general, rects.at("general"), QColor("#1e293b"), 2)) << "section cards";
    const QImage about(QString::fromStdString((out / "about.png").string()));
    // No line over an unselected tab: the General tab's top rows show the bar's ground only.
    const QRect tab = rects.at("tab_general");
    EXPECT_EQ(test::count_near(about, QRect(tab.x(), tab.y(), tab.width(), 4), QColor("#1a2033"), 2), tab.width() * 4);
    EXPECT_TRUE(test::has_colour(about, rects.at("about"), QColor("#ff8c00"), 40)) << "legal warning";
}

}  // namespace
}  // namespace quorvane
