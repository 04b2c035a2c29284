// The crash reporter's window on a real X server (Xvfb): its look in each
// state, and no text cut off.

#include <gtest/gtest.h>

#include <QImage>

#include "support/screenshot_checks.h"
#include "support/temp_dir.h"

namespace quorvane::test {
namespace {

TEST(MirkwellScreenshot, EveryStateShowsItsColoursAndWholeTexts) {
    const struct {
        const char* state;
        // A lower bound, not the exact height: the window may grow with its texts. The three
        // states with a telemetry section need 300, the plain one 200.
        int usual_height;
    } cases[] = {{"plain", 200}, {"sending", 300}, {"failed", 300}, {"canceled", 300}};
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        const std::string png = (dir.path() / (std::string(c.state) + ".png")).string();
        const auto result = run_screenshot_program("mirkwell_shot", {png, c.state});
        ASSERT_EQ(result.exit_code, 0) << result.err;
        // Exit code 0 alone does not pass a state: "cut " anywhere in the program's error output
        // fails it too.
        EXPECT_EQ(result.err.find("cut "), std::string::npos) << result.err;
        const auto rects = parse_rects(result.out);
        EXPECT_EQ(layout_faults(result.out), std::vector<std::string>{});
        QImage shot(QString::fromStdString(png));
        if (std::string(c.state) == "plain") keep_for_docs(png, "crash-reporter.png");
        ASSERT_FALSE(shot.isNull());
        expect_look(png, std::string("mirkwell-") + c.state);
        const QRect window = rects.at("window");
        // Equal sizes let the reported widget rectangles serve directly as pixel coordinates. In a
        // scaled image every sample below would hit the wrong spot.
        ASSERT_EQ(shot.size(), window.size());
        EXPECT_EQ(window.width(), 450);
        EXPECT_GE(window.height(), c.usual_height);

        EXPECT_EQ(shot.pixelColor(5, 5), QColor("#1C1C22")) << "banner";
        const QRect accent = rects.at("RedAccent");
        EXPECT_GE(accent.height(), 44);
        EXPECT_EQ(shot.pixelColor(accent.center()), QColor("#C0392B"));
        const QRect close = rects.at("CloseBtn");
        // Sampled near the left edge at mid-height, to meet the button's ground rather than its
        // caption.
        EXPECT_EQ(shot.pixelColor(close.left() + 4, close.center().y()), QColor("#CF222E"));
        EXPECT_TRUE(has_colour(shot, close, Qt::white, 40)) << "white caption";
        EXPECT_TRUE(has_colour(shot, rects.at("MainStatus"), QColor("#58A6FF"), 30));
        EXPECT_TRUE(has_colour(shot, rects.at("ErrorTitle"), QColor("#F1F1F1"), 30));
        // QRect::right() is left + width - 1. For a width of 450 the limit is 429, which leaves at
        // most 20 free pixels, 430 to 449.
        EXPECT_GE(close.right(), window.width() - 21) << "buttons sit at the right";
        // Under "Application Halted" one thin grey line, on the banner's ground.
        const QRect line = rects.at("HaltedLine");
        EXPECT_EQ(line.height(), 1);
        // The line is 1 px high, so top equals bottom and the loop reads five rows: two of ground,
        // the line itself, two of ground.
        for (int y = line.top() - 2; y <= line.bottom() + 2; ++y)
            EXPECT_EQ(shot.pixelColor(line.center().x(), y), QColor(y == line.top() ? "#30363D" : "#1C1C22")) << y;

        if (std::string(c.state) == "plain") {
            EXPECT_EQ(rects.count("CancelBtn"), 0u);
            EXPECT_EQ(rects.count("TelemetrySection"), 0u);
            // The widgets looked up below do not exist in this state.
            continue;
        }
        const QRect section = rects.at("TelemetrySection");
        EXPECT_EQ(shot.pixelColor(section.left() + 3, section.top() + 3), QColor("#18181E"));
        EXPECT_TRUE(has_colour(shot, rects.at("StatusMain"), QColor("#60A5FA"), 30));
        const QRect bar = rects.at("progress");
        EXPECT_EQ(bar.height(), 22) << "20 px inside its 1 px border";
        const bool filled = std::string(c.state) == "sending";
        // Compares two truths, so it works both ways: "sending" must show the blue fill here,
        // "failed" and "canceled" must not.
        EXPECT_EQ(shot.pixelColor(bar.left() + 10, bar.center().y()) == QColor("#1F6FEB"), filled);
        // Holds for "sending" as well, so its bar must be only partly filled.
        EXPECT_EQ(shot.pixelColor(bar.right() - 4, bar.center().y()), QColor("#161B22")) << "the empty part";
    }
}

}  // namespace
}  // namespace quorvane::test
