/*
 * Checks the look of the two update dialogs by having a separate program draw them into PNG files
 * and then sampling pixels. The program's standard output names the rectangle of each widget, so
 * most samples are placed relative to those and not at fixed coordinates. Flat areas are compared
 * exactly, while text is judged by how many pixels come near its colour, as smoothed glyph edges
 * blend with the background.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "support/screenshot_checks.h"
#include "support/temp_dir.h"

namespace quorvane {
namespace {
using test::count_near;
using test::has_colour;
using test::parse_rects;

// The release notes dialog and the update dialog while it downloads, on a real X server (Xvfb).
TEST(UpdateScreenshot, BothDialogsShowTheirColoursAndWholeTexts) {
    test::TempDir dir;
    const std::string notes_png = (dir.path() / "notes.png").string();
    const std::string update_png = (dir.path() / "update.png").string();
    // The order of the paths counts: notes first, update second.
    const auto result = test::run_screenshot_program("update_shot", {notes_png, update_png});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out.find("cut "), std::string::npos) << result.out;
    const auto rects = parse_rects(result.out);
    // Eleven is the number of names looked up below, and `at` throws on a missing one.
    ASSERT_EQ(rects.size(), 11U) << result.out;

    test::expect_look(notes_png, "release-notes");
    test::expect_look(update_png, "program-update");
    const QColor ground("#2c3554"), rule("#374151"), blue("#2b7cff"), grey_button("#374151"), box("#1f293d");
    QImage notes(QString::fromStdString(notes_png));
    // Asserted before sampling, since the fixed points rely on this size; an image that failed to
    // load has size 0 by 0 and stops here.
    ASSERT_EQ(notes.size(), QSize(440, 350));
    EXPECT_EQ(notes.pixelColor(220, 340), ground);
    EXPECT_EQ(notes.pixelColor(0, 200), QColor("#4a5568")) << "1-px border";
    // `QRect::bottom()` is the last row inside the rectangle, so this hits the edge line itself.
    EXPECT_EQ(notes.pixelColor(220, rects.at("notes_title_bar").bottom()), rule) << "title bar's bottom edge";
    EXPECT_EQ(notes.pixelColor(220, 20), ground) << "transparent title bar";
    EXPECT_GT(count_near(notes, rects.at("notes_status"), QColor("#f8fafc"), 40), 20) << "headline text";
    const QRect text_box = rects.at("notes_box");
    EXPECT_EQ(notes.pixelColor(text_box.right() - 10, text_box.bottom() - 10), box);
    EXPECT_GT(count_near(notes, text_box, QColor("#f8fafc"), 40), 200) << "the notes' lines";
    const QRect download = rects.at("notes_download");
    // Four pixels in from the left is button fill, clear of the centred caption.
    EXPECT_EQ(notes.pixelColor(download.x() + 4, download.center().y()), blue);
    EXPECT_TRUE(has_colour(notes, download, Qt::white, 30)) << "white caption";
    const QRect later = rects.at("notes_later");
    EXPECT_EQ(notes.pixelColor(later.x() + 4, later.center().y()), grey_button);
    EXPECT_TRUE(has_colour(notes, rects.at("notes_close"), QColor("#94a3b8"), 20)) << "the close cross";

    QImage update(QString::fromStdString(update_png));
    test::keep_for_docs(update_png, "program-update.png");
    ASSERT_EQ(update.size(), QSize(420, 200));
    EXPECT_EQ(update.pixelColor(210, 190), ground);
    EXPECT_EQ(update.pixelColor(210, rects.at("update_title_bar").bottom()), rule);
    const QRect bar = rects.at("update_progress");
    // Both samples keep away from the middle, where the percentage is drawn. In a bar 380 wide, 40
    // % ends at 152, and the samples fall at 30 and 349.
    EXPECT_EQ(update.pixelColor(bar.x() + 30, bar.center().y()), blue) << "40 % filled";
    EXPECT_EQ(update.pixelColor(bar.right() - 30, bar.center().y()), box) << "the rest empty";
    EXPECT_TRUE(has_colour(update, bar, Qt::white, 30)) << "percentage text";
    EXPECT_GT(count_near(update, rects.at("update_status"), QColor("#f8fafc"), 40), 20);
    const QRect cancel = rects.at("update_cancel");
    EXPECT_EQ(update.pixelColor(cancel.x() + 4, cancel.center().y()), grey_button);
    EXPECT_TRUE(has_colour(update, rects.at("update_close"), QColor("#94a3b8"), 20)) << "optional: close shown";
}

}  // namespace
}  // namespace quorvane
