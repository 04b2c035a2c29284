#include <gtest/gtest.h>

#include <QImage>

#include "support/fixed_host.h"
#include "support/screenshot_checks.h"
#include "support/temp_dir.h"

namespace quorvane {
namespace {
using test::count_near;
using test::has_colour;
using test::parse_rects;

// A driver card over the main window, the install step above its log and the
// result view with the restart offer, on a real X server (Xvfb).
TEST(UpdateViewsScreenshot, CardInstallStepAndResultShowTheirColoursAndWholeTexts) {
    test::TempDir dir;
    const std::string card_png = (dir / "card.png").string(), install_png = (dir / "install.png").string(),
                      result_png = (dir / "result.png").string();
    test::FixedHost host;
    auto env = host.env();
    env["HOME"] = dir.path().string();
    const auto run = test::run_screenshot_program("update_views_shot",
                                                  {card_png, install_png, result_png, dir.path().string()}, env);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out.find("cut "), std::string::npos) << run.out;
    const auto rects = parse_rects(run.out);
    ASSERT_EQ(rects.size(), 16U) << run.out;
    EXPECT_EQ(test::layout_faults(run.out), std::vector<std::string>{});

    QImage card(QString::fromStdString(card_png));
    test::keep_for_docs(card_png, "driver-card.png");
    test::keep_for_docs(install_png, "driver-update.png");
    for (const auto& [png, look] :
         {std::pair{card_png, "driver-card"}, std::pair{card_png + "-current.png", "driver-card-current"},
          std::pair{install_png + "-backup.png", "update-backup-step"},
          std::pair{install_png + "-download.png", "update-download-step"}, std::pair{install_png, "update-step"},
          std::pair{result_png, "update-result"}, std::pair{result_png + "-busy.png", "update-result-busy"},
          std::pair{result_png + "-status.png", "update-result-status"}})
        test::expect_look(png, look);
    ASSERT_EQ(card.size(), QSize(1100, 640));
    EXPECT_EQ(rects.at("card"), QRect(300, 130, 500, 380));
    EXPECT_LT(card.pixelColor(1080, 20).lightness(), 20) << "the title bar is dimmed too";
    EXPECT_TRUE(has_colour(card, rects.at("card_name"), QColor("#e8edf5"), 30));
    EXPECT_TRUE(has_colour(card, rects.at("card_status"), QColor("#ff7517"), 30));
    const QRect quick = rects.at("card_quick_update");
    EXPECT_TRUE(has_colour(card, QRect(quick.x(), quick.center().y(), 3, 1), QColor("#2563eb"), 10)) << "its border";
    EXPECT_GT(count_near(card, quick, QColor("#2563eb"), 30), 100);

    // The Scan page paints its own ground under the step and result views.
    const QRect page = rects.at("page");
    const QPoint ground(page.left() + 3, page.top() + 3);
    // The up-to-date card's pill has round ends: near its corners the card's
    // ground shows, while the pill reaches its ends at its middle.
    const QImage current(QString::fromStdString(card_png + "-current.png"));
    const QRect pill = rects.at("secure_pill");
    for (const auto& [edge, inward] : {std::pair{pill.left(), 1}, std::pair{pill.right(), -1}}) {
        EXPECT_FALSE(test::near(current.pixelColor(edge + inward, pill.top() + 2), QColor("#10b981"), 40)) << edge;
        EXPECT_FALSE(test::near(current.pixelColor(edge + inward, pill.bottom() - 2), QColor("#10b981"), 40)) << edge;
        EXPECT_TRUE(test::near(current.pixelColor(edge + 3 * inward, pill.center().y()), QColor("#10b981"), 30))
            << edge;
    }
    QImage install(QString::fromStdString(install_png));
    EXPECT_EQ(install.pixelColor(ground), QColor("#080e1a")) << "install step";
    EXPECT_GT(count_near(install, rects.at("step_title"), QColor("#f8fafc"), 30), 50);
    const QRect task = rects.at("step_task_bar");
    EXPECT_TRUE(has_colour(install, QRect(task.x() + 20, task.center().y(), 20, 1), QColor("#a855f7"), 40))
        << "30 % filled";
    EXPECT_EQ(install.pixelColor(task.right() - 20, task.center().y()), QColor("#0f172a")) << "the rest empty";
    EXPECT_TRUE(has_colour(install, rects.at("step_task_percent"), QColor("#a855f7"), 30));
    const QRect console = rects.at("console");
    EXPECT_EQ(install.pixelColor(console.right() - 20, console.bottom() - 20), QColor("#090d16"));
    for (const char* level : {"#94a3b8", "#10b981", "#f59e0b", "#ef4444"})
        EXPECT_GT(count_near(install, console, QColor(level), 20), 20) << level;

    QImage result(QString::fromStdString(result_png));
    EXPECT_EQ(result.pixelColor(ground), QColor("#080e1a")) << "result view";
    EXPECT_GT(count_near(result, rects.at("result_title"), Qt::white, 30), 100);
    EXPECT_TRUE(has_colour(result, rects.at("result_box"), QColor("#fbbf24"), 30));
    const QRect finish = rects.at("result_finish");
    EXPECT_EQ(result.pixelColor(finish.x() + 10, finish.center().y()), QColor("#3b82f6"));
    EXPECT_GT(count_near(result, QRect(0, finish.top() - 90, 1100, 60), QColor("#ef4444"), 10), 1000)
        << "restart button";
}

}  // namespace
}  // namespace quorvane
