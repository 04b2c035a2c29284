/*
 * Runs a separate program that draws the window into a PNG and prints named rectangles, then
 * checks the picture at points derived from those rectangles. Flat areas are compared with exact
 * colours. Text and icons have blended edges, so there the test counts pixels close to a colour
 * instead.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "support/fixed_host.h"
#include "support/screenshot_checks.h"
#include "support/temp_dir.h"

namespace quorvane {
namespace {
using test::count_near;
using test::near;
using test::parse_rects;

// The main window with its menu panel open on a real X server (Xvfb), the pointer on "FAQs".
TEST(PanelScreenshot, OpenPanelShowsItsColoursAndHighlight) {
    test::TempDir dir;
    const std::string png = (dir.path() / "panel.png").string();
    test::FixedHost host;
    auto env = host.env();
    // Points the program's home at the test folder, so what it keeps there stays out of the real
    // one.
    env["HOME"] = dir.path().string();
    const auto result = test::run_screenshot_program("panel_shot", {png, dir.path().string()}, env);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const auto rects = parse_rects(result.out);
    // One rectangle for each name looked up below, storage_value included.
    ASSERT_EQ(rects.size(), 8U) << result.out;
    QImage shot(QString::fromStdString(png));
    test::keep_for_docs(png, "menu-panel.png");
    test::expect_look(
        png, "menu-panel",
        {{rects.at("storage_value"), "the storage size is that of the file system the test's folder lies on"}});
    ASSERT_FALSE(shot.isNull());
    ASSERT_EQ(shot.size(), QSize(1100, 640));

    const QColor panel_bg("#171c2c");
    const QColor line("#2f3340");
    const auto at = [&](int x, int y) { return shot.pixelColor(x, y); };

    const QRect panel = rects.at("panel");
    // In numbers: x 840, y 42, 260 wide and 598 high.
    EXPECT_EQ(panel, QRect(1100 - 260, 42, 260, 640 - 42)) << "against the right edge, below the title bar";
    // QRect::bottom() is the last row inside the rectangle, here 42 + 598 - 1 = 639, so the probe
    // lies at y 619, below the entries.
    EXPECT_EQ(at(panel.x() + 130, panel.bottom() - 20), panel_bg);
    EXPECT_EQ(at(panel.x(), panel.y() + 400), line) << "left border";

    const QRect header = rects.at("header");
    EXPECT_EQ(header.height(), 50);
    EXPECT_EQ(at(header.x() + 130, header.bottom()), line) << "header's bottom line";
    EXPECT_EQ(at(header.x() + 130, header.y() + 10), panel_bg);
    EXPECT_GT(count_near(shot, rects.at("title"), Qt::white, 40), 10) << "white title";

    const QRect close = rects.at("close");
    EXPECT_GT(at(close.center().x(), close.center().y()).lightness(), 200) << "the cross";
    EXPECT_EQ(at(close.x() + 2, close.y() + 2), panel_bg) << "no background of its own";

    EXPECT_EQ(at(panel.x() + 130, rects.at("separator").y()), line);

    // An entry at rest: panel colour, grey text, its icon 20 px in, left of the text.
    const QRect settings = rects.at("settings");
    EXPECT_EQ(at(settings.right() - 6, settings.center().y()), panel_bg);
    EXPECT_GT(count_near(shot, settings, QColor("#aab4c8"), 12), 10) << "grey text";
    // Covers columns 1 to 18 of the entry with tolerance 0: one pixel of another colour in the
    // padding fails it.
    EXPECT_EQ(count_near(shot, QRect(settings.x() + 1, settings.y(), 18, settings.height()), panel_bg, 0),
              18 * settings.height())
        << "20-px padding left of the icon";
    const QRect icon(settings.x() + 20, settings.center().y() - 9, 18, 18);
    // The icon's square has 324 pixels. Fewer than 294 may look like the background, so at least
    // 31 must belong to the drawing.
    EXPECT_LT(count_near(shot, icon, panel_bg, 4), 18 * 18 - 30) << "icon";

    // The entry under the pointer: white text on #252e42, rounded corners.
    const QRect faqs = rects.at("faqs");
    EXPECT_EQ(at(faqs.right() - 10, faqs.center().y()), QColor("#252e42"));
    EXPECT_GT(count_near(shot, faqs, Qt::white, 30), 10) << "white text";
    // None of the resting grey may remain, so the text itself must change colour and not just the
    // background behind it.
    EXPECT_EQ(count_near(shot, faqs, QColor("#aab4c8"), 6), 0);
    EXPECT_NE(at(faqs.x(), faqs.y()), QColor("#252e42")) << "rounded corner";
}

}  // namespace
}  // namespace quorvane
