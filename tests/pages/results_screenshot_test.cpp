/*
 * Takes pictures of the scan results with a separate screenshot program and checks single pixels
 * and small areas against the expected colours. The test first scans the sample machine itself, so
 * that the store holds results, then closes the store and passes its folder and the backend's
 * address to the program. The program writes several images and prints the rectangles of the
 * widgets in them. Those rectangles tell the checks where to sample, so the colours are tested
 * wherever the layout puts the widgets.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "pages/scan_fixture.h"
#include "support/fixed_host.h"
#include "support/screenshot_checks.h"

namespace quorvane {
namespace {

using test::count_near;
using test::has_colour;
using test::near;
using test::parse_rects;

// The sample machine's results list in the main window on a real X server (Xvfb).
TEST(ResultsScreenshot, TheSampleMachinesResultsShowTheirColours) {
    test::FixedHost host;
    test::ScanMachine machine;
    {
        // The page lives in a block of its own because it works on the machine's store and has to
        // be gone before that store is closed.
        auto page = machine.page();
        ASSERT_TRUE(test::ScanMachine::settles(*page));
        ASSERT_EQ(page->view(), ScanPage::View::Results);
    }
    // Closed here because the screenshot program opens the same store from its own process.
    machine.store->close();
    const std::string png = (machine.home / "results.png").string();
    // The second scan, which the program runs from its failure view, is held at its question for updates.
    machine.backend.arm_fault({{"path", ApiPaths::API_START_POINT + ApiPaths::UPDATE_CHECK_ENDPOINT},
                               {"mode", "delay"},
                               {"delay_ms", 30000}});
    const auto result = test::run_screenshot_program("scan_results_shot",
                                                     {png, machine.settings.db_path.parent_path().string(),
                                                      machine.backend.client_base(), machine.backend.ca_bundle()},
                                                     host.env());
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const auto rects = parse_rects(result.out);
    // Checked before the lookups by name below, with the program's output as the message if a
    // rectangle is absent.
    ASSERT_EQ(rects.size(), 12U) << result.out;
    EXPECT_EQ(test::layout_faults(result.out), std::vector<std::string>{});
    QImage shot(QString::fromStdString(png));
    test::keep_for_docs(png, "scan-results.png");
    test::expect_look(png, "scan-results");
    // The suffix is added to the full file name, so the scrolled picture is
    // "results.png-current.png".
    for (const auto& [suffix, look] :
         {std::pair{"-current.png", "scan-results-current"}, std::pair{"-selected.png", "scan-results-selected"},
          std::pair{"-failed.png", "scan-failed"}, std::pair{"-scanning.png", "scan-scanning"}})
        test::expect_look(png + suffix, look);
    ASSERT_FALSE(shot.isNull());
    // The size must match exactly, because the printed rectangles are used as pixel positions
    // without any scaling.
    ASSERT_EQ(shot.size(), QSize(1100, 640));
    const auto at = [&](QPoint p) { return shot.pixelColor(p); };

    const QRect page = rects.at("page");
    EXPECT_EQ(at(QPoint(page.left() + 3, page.center().y())), QColor("#080e1a")) << "the page's own ground";
    const QRect header = rects.at("header");
    // Samples just inside the card's lower edge. For a header at the top with height 80 the centre
    // is at 39, and 39 + 40 - 4 gives row 75, four above its last row, 79.
    EXPECT_TRUE(near(at(header.center() + QPoint(0, header.height() / 2 - 4)), QColor("#0f172a"), 2)) << "header card";
    const QRect rescan = rects.at("rescan");
    // The button is a gradient and the sample lies a few pixels in from its end, so the tolerance
    // is wider than for the flat areas.
    EXPECT_TRUE(near(at(QPoint(rescan.left() + 4, rescan.center().y())), QColor("#059669"), 24))
        << "green, darker left";
    EXPECT_TRUE(near(at(QPoint(rescan.right() - 4, rescan.center().y())), QColor("#10b981"), 24));
    const QRect update_all = rects.at("update_all");
    EXPECT_TRUE(near(at(QPoint(update_all.left() + 6, update_all.top() + 4)), QColor("#0078D4"), 6)) << "its own blue";

    const QRect row = rects.at("outdated_row");
    EXPECT_TRUE(near(at(QPoint(row.center().x(), row.top() + 3)), QColor("#0f172a"), 2)) << "row at rest";
    // QRect::bottom() is the last row inside the rectangle, so the rule is sampled within the row
    // itself.
    EXPECT_TRUE(near(at(QPoint(row.center().x(), row.bottom())), QColor("#1e293b"), 2)) << "the rule under the row";
    EXPECT_TRUE(has_colour(shot, rects.at("outdated_name"), QColor("#e2e8f0"), 10)) << "the device name";
    const QRect update = rects.at("update_button");
    EXPECT_TRUE(near(at(QPoint(update.left() + 6, update.center().y() + 9)), QColor("#f97316"), 20)) << "orange left";
    EXPECT_TRUE(near(at(QPoint(update.right() - 6, update.center().y() + 9)), QColor("#fb923c"), 20))
        << "lighter right";
    // Text edges are blended with the ground, so the check counts pixels close to white instead of
    // looking at one position.
    EXPECT_GT(count_near(shot, update, Qt::white, 40), 15) << "white caption";

    const QRect whql = rects.at("whql_badge");
    // These are fixed offsets from the badge's corner, so a change to the badge's size or drawing
    // needs new ones.
    EXPECT_TRUE(near(at(whql.topLeft() + QPoint(97, 20)), QColor("#142B49"), 4));
    EXPECT_TRUE(near(at(whql.topLeft() + QPoint(15, 5)), QColor("#3B82F6"), 6));
    EXPECT_TRUE(has_colour(shot, whql, QColor("#93C5FD"), 20)) << "its caption";

    // Scrolled down to the up-to-date rows.
    QImage current(QString::fromStdString(png + "-current.png"));
    ASSERT_FALSE(current.isNull());
    const QRect badge = rects.at("uptodate_badge");
    // Stops before the offsets are sampled if the badge does not lie wholly above y = 600, which
    // leaves the lowest 40 pixels of the window out.
    ASSERT_TRUE(QRect(0, 0, 1100, 600).contains(badge)) << "in view";
    EXPECT_TRUE(near(current.pixelColor(badge.topLeft() + QPoint(95, 15)), QColor("#073B32"), 4));
    EXPECT_TRUE(near(current.pixelColor(badge.topLeft() + QPoint(17, 8)), QColor("#10C99A"), 6));
    EXPECT_TRUE(has_colour(current, badge, QColor("#42E8BE"), 20)) << "its caption";
    EXPECT_GT(rects.at("current_row").right(), badge.right() + 10) << "at the row's right end";
}

}  // namespace
}  // namespace quorvane
