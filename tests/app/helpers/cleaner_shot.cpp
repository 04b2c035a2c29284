// Drives the Cleaner as a user would, in the main window on the current display:
// opens the Cleaner slot, presses the intro's start button, waits for the
// measurement, saves a grab of the results to <out>/results.png and, in mode
// "clean", unticks every item but "Privacy Sweep" and "Recycle Bin", clicks the
// ring, waits for the end and saves <out>/done.png. It writes what the page shows
// to <out>/page.json and prints the window-relative rectangles of its parts, one
// "name x y w h" per line. In mode "quit" it clicks the ring with every item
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

#include "app/main_window.h"
#include "base/app_state.h"
#include "core/database/database.h"
#include "pages/cleaner_page.h"
#include "ui/busy_overlay.h"
#include "ui/circular_progress_ring.h"
#include "ui/fonts.h"
#include "ui/pre_screen.h"
#include "ui/resources.h"
#include "ui/styles/styles.h"

#include "support/text_fit.h"
#include "support/window_shot.h"

using namespace quorvane;

namespace {

bool wait_for(const std::function<bool()>& done, int ms, const char* what) {
    if (QTest::qWaitFor(done, ms)) return true;
    std::fprintf(stderr, "timed out: %s\n", what);
    return false;
}

}  // namespace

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
    ShellSetup setup;
    setup.store.db_path = std::filesystem::path(argv[2]) / "system.bin";
    setup.api_base = argv[3];
    setup.ca_bundle = argv[4];
    {
        Database store(setup.store);
        store.set_bool(AppDbSettings::FIRST_RUN, false);  // no consent dialog over the page
        store.close();
    }

    Vantrelle window(false, std::nullopt, setup);
    styles::apply_dark_theme(&window);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window) ||
        !wait_for([&] { return window.is_loaded() && !window.busy_overlay->isVisible(); }, 60000, "start-up"))
        return 1;

    window.open_sidebar_page(AppPages::CLEANER);
    auto* intro = qobject_cast<PreScreen*>(window.stack->widget(AppPages::CLEANER));
    if (!intro || !wait_for([&] { return window.stack->currentWidget() == intro; }, 5000, "the intro screen")) return 1;
    QTest::qWait(400);
    QTest::mouseClick(intro->start_button(), Qt::LeftButton);
    CleanerPage* page = nullptr;
    if (!wait_for([&] { return (page = qobject_cast<CleanerPage*>(window.stack->currentWidget())) != nullptr; }, 5000,
                  "the page"))
        return 1;
    if (!wait_for([&] { return page->progress_ring->text() == "Start"; }, 30000, "the measurement")) return 1;
    QTest::qWait(600);  // the fade-in ends

    nlohmann::json shown;
    for (const auto& [name, box] : page->item_boxes()) shown["items"].push_back(box->text().toStdString());
    shown["result"] = page->result_label->text().toStdString();
    shown["count"] = page->selected_count_label->text().toStdString();
    shown["cut"] = test::cut_labels(page, true);
    if (!test::save_window_grab(window, (out / "results.png").c_str())) return 1;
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
    if (!wait_for([&] { return page->progress_ring->text() == "DONE"; }, 30000, "the clean")) return 1;
    QTest::qWait(300);
    shown["freed"] = page->result_label->text().toStdString();
    shown["subtitle"] = page->subtitle->text().toStdString();
    shown["cut_done"] = test::cut_labels(page, true);
    if (!test::save_window_grab(window, (out / "done.png").c_str())) return 1;
    std::ofstream(out / "page.json") << shown.dump(2);
    return 0;
}
