// The Backup tree, the Restore list with its driver choice and the restore
// views on a real X server (Xvfb): key colours, no text cut off, and nothing
// out of place (one box a check row, no part outside its page or on a text).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QImage>

#include "engine/backup_test_zip.h"
#include "pages/driver_pages_fixture.h"
#include "support/screenshot_checks.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using test::has_colour;
using test::near;
using test::parse_rects;

// GoogleTest builds a new fixture object for each test, so each one starts with its own simulated
// machine and its pictures go under that machine's root. The drawing itself is done by the
// driver_pages_shot program, which saves PNG files and prints rectangles; the tests here only read
// those back.
struct DriverPagesScreenshot : ::testing::Test {
    test::DriverMachine machine;

    // Runs the helper; its rectangles, with no text reported cut.
    std::map<std::string, QRect> shoot(const std::vector<std::string>& args) {
        // The helper exits with 0 when its pictures were saved, 1 when a step failed and 2 for bad
        // arguments. EXPECT rather than ASSERT lets the output checks below run as well, so one
        // failure shows both the exit code and what was printed.
        const auto result = test::run_screenshot_program("driver_pages_shot", args);
        EXPECT_EQ(result.exit_code, 0) << result.err;
        EXPECT_THAT(result.out, ::testing::Not(::testing::HasSubstr("cut "))) << result.out;
        EXPECT_THAT(test::layout_faults(result.out), ::testing::IsEmpty());
        return parse_rects(result.out);
    }
    static QImage image(const fs::path& png) {
        // QImage does not throw on a missing or unreadable file: it becomes a null image of size 0
        // x 0. The size check then fails, and callers still have to test isNull() before they read
        // pixels.
        QImage shot(QString::fromStdString(png.string()));
        // The size must equal PAGE_AREA in the helper. With one pixel for each window unit, the
        // printed rectangles serve directly as pixel coordinates.
        EXPECT_EQ(shot.size(), QSize(960, 458)) << png;
        return shot;
    }
};

TEST_F(DriverPagesScreenshot, BackupTreeWithDetails) {
    const fs::path png = machine.sim.root() / "backup.png";
    const auto rects = shoot({"backup", png.string()});
    const QImage shot = image(png);
    ASSERT_FALSE(shot.isNull());
    test::expect_look(png.string(), "backup-tree");
    EXPECT_TRUE(near(shot.pixelColor(5, 5), QColor("#0f172a"), 3)) << "page background";
    // at() throws when the helper did not print this name, so a missing part fails the test
    // instead of giving an empty rectangle.
    const QRect start = rects.at("start");
    EXPECT_TRUE(near(shot.pixelColor(start.left() + 6, start.top() + 6), QColor("#2b7cff"), 6)) << "Start Backup";
    EXPECT_TRUE(has_colour(shot, rects.at("tree"), QColor("#cbd5e1"), 30)) << "tree text";
}

TEST_F(DriverPagesScreenshot, RestoreListAndDriverChoice) {
    // DriverMachine's constructor stores this path as a setting without creating the folder, so it
    // is made before the archives are written.
    fs::create_directories(machine.backups);
    // Each entry of driver_names is an object, not a pair led by a string, so the json library
    // makes that list an array. Its length matches number_of_drivers: two Graphics entries and one
    // Firmware entry.
    const nlohmann::json meta = {{"creation_date", "25-12-2024 14:03:07"},
                                 {"number_of_drivers", 3},
                                 {"driver_names",
                                  {{{"name", "Intel(R) UHD Graphics 630"}, {"category", "Graphics"}},
                                   {{"name", "NVIDIA GeForce RTX 3060"}, {"category", "Graphics"}},
                                   {{"name", "System Firmware"}, {"category", "Firmware"}}}},
                                 {"driver_mapping", nlohmann::json::object()}};
    test::write_zip(machine.backups / "BackupDrivers-25.12.2024-417.zip", {{"metadata.json", meta.dump()}});
    test::write_zip(machine.backups / "BackupDrivers-26.12.2024-102.zip", {{"metadata.json", meta.dump()}});
    const fs::path png = machine.sim.root() / "restore.png";
    // The helper gets a store folder of its own, since machine.store already has the file under
    // "data" open in this process.
    const auto rects =
        shoot({"restore", png.string(), (machine.sim.root() / "shot-store").string(), machine.backups.string()});
    const QImage list = image(png);
    ASSERT_FALSE(list.isNull());
    EXPECT_TRUE(near(list.pixelColor(5, 5), QColor("#0f172a"), 3));
    const QRect start = rects.at("start");
    EXPECT_TRUE(near(list.pixelColor(start.left() + 6, start.top() + 6), QColor("#2b7cff"), 6));
    EXPECT_FALSE(image(fs::path(png.string() + "-drivers.png")).isNull());
    test::expect_look(png.string(), "restore-list");
    test::expect_look(png.string() + "-drivers.png", "restore-drivers");
}

TEST_F(DriverPagesScreenshot, RestoreResultWithTheRestartAndTheProgress) {
    const fs::path png = machine.sim.root() / "result.png";
    const auto rects = shoot({"result", png.string()});
    const QImage shot = image(png);
    ASSERT_FALSE(shot.isNull());
    test::expect_look(png.string(), "restore-result");
    test::expect_look(png.string() + "-progress.png", "restore-progress");
    const QRect restart = rects.at("restart");
    EXPECT_TRUE(near(shot.pixelColor(restart.left() + 8, restart.center().y()), QColor("#ef4444"), 10))
        << "Restart Now";
    const QRect finish = rects.at("finish");
    EXPECT_TRUE(near(shot.pixelColor(finish.left() + 8, finish.center().y()), QColor("#6366f1"), 10))
        << "Restart Later";
    const QImage progress = image(fs::path(png.string() + "-progress.png"));
    ASSERT_FALSE(progress.isNull());
    const QRect bar = rects.at("current_bar");
    // The helper sets this bar to 60, so a point 12 pixels from its left edge lies in the filled
    // part. The rectangle belongs to the progress window and must be read against that picture,
    // not the result one.
    EXPECT_TRUE(near(progress.pixelColor(bar.left() + 12, bar.center().y()), QColor("#a855f7"), 24)) << "filled part";
}

}  // namespace
}  // namespace quorvane
