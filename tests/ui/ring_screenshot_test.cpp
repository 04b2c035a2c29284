#include <gtest/gtest.h>

#include <QImage>

#include "support/screenshot_checks.h"
#include "support/temp_dir.h"

using namespace quorvane;
using test::count_near;
using test::near;
using test::parse_rects;

// Rings of the default size on a real X server (Xvfb), on the page colour #212840.
TEST(RingScreenshot, RingsShowTrackArcDotGlowAndText) {
    test::TempDir dir;
    const std::string png = (dir.path() / "rings.png").string();
    const auto result = test::run_screenshot_program("ring_shot", {png});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const auto rects = parse_rects(result.out);
    ASSERT_EQ(rects.size(), 4U) << result.out;
    QImage shot(QString::fromStdString(png));
    ASSERT_FALSE(shot.isNull());
    test::expect_look(png, "rings", {{rects.at("ring_start"), "the Start caption pulses with the wall clock"}});

    const QColor page("#212840");
    const QColor track(15, 23, 42);
    const QColor arc(100, 120, 255);
    // Points on the ring's centre line of a 275-px ring (centre 137.5, radius 92.5).
    const QPoint top(137, 45), right(229, 137), bottom(137, 229), left(45, 137);
    const auto px = [&](const char* ring, QPoint p) { return shot.pixelColor(rects.at(ring).topLeft() + p); };
    const auto expect_near = [&](const char* ring, QPoint p, const QColor& want, int tolerance = 3) {
        const QColor got = px(ring, p);
        EXPECT_TRUE(near(got, want, tolerance)) << ring << " at " << p.x() << "," << p.y() << ": "
                                                << got.name().toStdString() << " not " << want.name().toStdString();
    };

    // 0 %: the bare track, no glow around it, "0" and "%".
    for (QPoint p : {top, right, bottom, left}) expect_near("ring_zero", p, track);
    expect_near("ring_zero", {137, 20}, page, 0);
    const QRect zero = rects.at("ring_zero");
    EXPECT_GT(count_near(shot, QRect(zero.x() + 77, zero.y() + 102, 120, 60), QColor(240, 245, 255), 30), 20);
    EXPECT_GT(count_near(shot, QRect(zero.x() + 177, zero.y() + 127, 30, 25), QColor(160, 175, 210), 25), 5);

    // 25 %: the arc from 12 to 3 o'clock with its end dot; glow only along the arc.
    expect_near("ring_quarter", top, arc);
    expect_near("ring_quarter", right, QColor(180, 190, 255));
    expect_near("ring_quarter", bottom, track);
    expect_near("ring_quarter", left, track);
    const QColor glow = px("ring_quarter", {213, 61});  // outside the ring at half past one
    EXPECT_GT(glow.blue(), page.blue() + 10) << glow.name().toStdString();
    expect_near("ring_quarter", {61, 213}, page, 0);  // half past seven: no glow

    // 100 %: a closed arc all round, no end dot, glow outside it everywhere.
    for (QPoint p : {top, right, bottom, left}) expect_near("ring_full", p, arc);
    EXPECT_GT(px("ring_full", {61, 213}).blue(), page.blue() + 5);

    // "Start" at 40: a translucent pulsing arc over the track and a light caption.
    const QColor start_arc = px("ring_start", top);
    EXPECT_GT(start_arc.blue(), 180) << start_arc.name().toStdString();
    EXPECT_LT(start_arc.red(), 110);
    expect_near("ring_start", bottom, track);
    const QRect start = rects.at("ring_start");
    int light = 0;
    for (int y = start.y() + 120; y < start.y() + 155; ++y) {
        for (int x = start.x() + 90; x < start.x() + 185; ++x) light += shot.pixelColor(x, y).lightness() > 150;
    }
    EXPECT_GT(light, 20) << "caption";
}
