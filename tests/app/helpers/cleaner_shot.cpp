// Drives the Cleaner as a user would, in the main window on the current display:
// opens the Cleaner slot, presses the intro's start button, waits for the
// measurement, saves a grab of the results to <out>/results.png and, in mode
// "clean", unticks every item but "Privacy Sweep" and "Recycle Bin", clicks the
// ring, waits for the end and saves <out>/done.png. It writes what the page shows
// to <out>/page.json and prints the window-relative rectangles of its parts, one
// "name x y w h" per line, and every part out of place as "layout <finding>".
// In mode "quit" it clicks the ring with every item
// ticked and closes the window at once, ending with the event loop's exit code.
//
// Usage: cleaner_shot <out folder> <store folder> <client base> <CA bundle> clean|quit

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "pages/cleaner_page.h"
#include "ui/circular_progress_ring.h"
#include "ui/fonts.h"
#include "ui/pre_screen.h"
#include "ui/resources.h"

#include "support/layout_checks.h"
#include "support/main_window_shot.h"
#include "support/text_fit.h"

using namespace quorvane;
using test::wait_or_say;

int main(int argc, char** argv) {
    ui::load_resources();
    QApplication app(argc, argv);
    ui::install_font_substitutions();
    if (argc != 6) {
        std::fprintf(stderr, "usage: cleaner_shot <out> <store folder> <client base> <CA bundle> clean|quit\n");
        return 2;
    }
    const std::filesystem::path out(argv[1]);
    const std::string mode = argv[5];
    Vantrelle window(false, std::nullopt, test::shot_setup(argv[2], argv[3], argv[4]));
    if (!test::show_loaded(window)) return 1;

    window.open_sidebar_page(AppPages::CLEANER);
    auto* intro = qobject_cast<PreScreen*>(window.stack->widget(AppPages::CLEANER));
    if (!intro || !wait_or_say([&] { return window.stack->currentWidget() == intro; }, 5000, "the intro screen") ||
        !test::settle_window(window))
        return 1;
    QTest::mouseClick(intro->start_button(), Qt::LeftButton);
    CleanerPage* page = nullptr;
    if (!wait_or_say([&] { return (page = qobject_cast<CleanerPage*>(window.stack->currentWidget())) != nullptr; },
                     5000, "the page"))
        return 1;
    if (!wait_or_say([&] { return page->progress_ring->text() == "Start"; }, 30000, "the measurement") ||
        !test::settle_window(window))  // the fade-in ends
        return 1;

    nlohmann::json shown;
    for (const auto& [name, box] : page->item_boxes()) shown["items"].push_back(box->text().toStdString());
    shown["result"] = page->result_label->text().toStdString();
    shown["count"] = page->selected_count_label->text().toStdString();
    shown["cut"] = test::cut_labels(page, true);
    if (!test::save_and_check_grab(window, page, (out / "results.png").c_str())) return 1;
    test::print_rect("page", page, &window);
    test::print_rect("ring", page->progress_ring, &window);
    test::print_rect("grid_card", page->grid_card, &window);
    test::print_rect("details_row", page->details_row, &window);
    test::print_rect("result_label", page->result_label, &window);
    for (std::size_t i = 0; i < page->item_boxes().size(); ++i)
        test::print_rect(("item" + std::to_string(i)).c_str(), page->item_boxes()[i].second, &window);

    std::fflush(stdout);
    if (mode == "quit") {
        std::ofstream(out / "page.json") << shown.dump(2);
        QTest::mouseClick(page->progress_ring, Qt::LeftButton);
        // As the tray's quit message does: the window closes while the clean runs.
        QTimer::singleShot(20, &window, &QWidget::close);
        return app.exec();
    }

    for (const auto& [name, box] : page->item_boxes()) {
        if (name != SystemCleaner::PRIVACY_SWEEP && name != SystemCleaner::RECYCLE_BIN)
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    }
    shown["count_before_clean"] = page->selected_count_label->text().toStdString();
    QTest::mouseClick(page->progress_ring, Qt::LeftButton);
    if (!wait_or_say([&] { return page->progress_ring->text() == "DONE"; }, 30000, "the clean") ||
        !test::settle_window(window))
        return 1;
    shown["freed"] = page->result_label->text().toStdString();
    shown["subtitle"] = page->subtitle->text().toStdString();
    shown["cut_done"] = test::cut_labels(page, true);
    if (!test::save_and_check_grab(window, page, (out / "done.png").c_str())) return 1;
    std::ofstream(out / "page.json") << shown.dump(2);
    return 0;
}
