/*
 * Runs a separate program that draws a themed window and saves a picture of it, then checks
 * colours in that picture. The program prints the rectangles of the window's parts, and the sample
 * points are worked out from these, not fixed in the test.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>

#include "support/screenshot_checks.h"
#include "support/temp_dir.h"

using namespace quorvane;
using test::has_colour;
using test::parse_rects;

// A themed window on a real X server (Xvfb): the theme's colours at key points.
TEST(ThemeScreenshot, ThemedWindowShowsTheThemeColours) {
    test::TempDir dir;
    const std::string png = (dir.path() / "shot.png").string();
    const auto result = test::run_screenshot_program("ui_theme_shot", {png});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const auto rects = parse_rects(result.out);
    ASSERT_EQ(rects.size(), 7U) << result.out;

    QImage shot(QString::fromStdString(png));
    ASSERT_FALSE(shot.isNull());
    test::expect_look(png, "theme-chrome");
    // A picture of another size would put the rectangles and the pixels out of step, so the test
    // stops here.
    ASSERT_EQ(shot.size(), QSize(800, 400));
    const auto at = [&](const QPoint& p) { return shot.pixelColor(p); };

    const QRect title = rects.at("title_bar");
    EXPECT_EQ(at({title.left() + 200, title.center().y()}), QColor("#252730"));

    const QRect ribbon = rects.at("ribbon");
    EXPECT_EQ(at({ribbon.left() + 300, ribbon.center().y()}), QColor("#1a2033"));
    // QRect::bottom() is the last row inside the rectangle, top + height - 1, so this reads the
    // border line itself.
    EXPECT_EQ(at({ribbon.left() + 300, ribbon.bottom()}), QColor("#3a3a3a")) << "the ribbon's bottom border";

    const QRect content = rects.at("content");
    EXPECT_EQ(at({content.left() + 10, content.top() + 10}), QColor("#212840"));
    const QRect button = rects.at("button");
    EXPECT_EQ(at({button.left() + 4, button.center().y()}), QColor("#2b7cff"));
    EXPECT_TRUE(has_colour(shot, button, Qt::white, 40)) << "white caption";

    const QRect bottom = rects.at("bottom");
    EXPECT_EQ(at({bottom.left() + 10, bottom.top()}), QColor("#5e5e5e")) << "container's top border";
    EXPECT_EQ(at({bottom.left() + 10, bottom.center().y()}), QColor("#1A2035"))
        << "the status line paints no background of its own";
    // Text has no fixed pixel to sample, so the whole label is searched for the colour.
    EXPECT_TRUE(has_colour(shot, rects.at("status_value"), QColor("#ef4444"))) << "error state colour";
    EXPECT_TRUE(has_colour(shot, rects.at("status_title"), QColor("#94a3b8"))) << "grey title";
}
