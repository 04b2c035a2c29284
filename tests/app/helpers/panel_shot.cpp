// Opens the main window on the current display with its store in argv[2],
// slides the right menu panel in, rests the pointer on its "FAQs" entry, saves
// a grab of the window to argv[1] and prints the window-relative rectangles
// of the panel's parts, one "name x y w h" per line.

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>

#include "app/right_menu_panel.h"
#include "pages/overview_page.h"
#include "ui/fonts.h"
#include "ui/resources.h"

#include "support/main_window_shot.h"

using namespace quorvane;

int main(int argc, char** argv) {
    ui::load_resources();
    QApplication app(argc, argv);
    ui::install_font_substitutions();
    if (argc != 3) {
        std::fprintf(stderr, "usage: panel_shot <png> <store folder>\n");
        return 2;
    }
    Vantrelle window(false, std::nullopt, test::shot_setup(argv[2], "https://127.0.0.1:9"));  // nothing listens there
    if (!test::show_loaded(window)) return 1;
    auto* panel = qobject_cast<RightSidebar*>(window.right_sidebar);
    window.toggle_right_sidebar();
    const int open_x = window.centralWidget()->width() - panel->width();
    if (!QTest::qWaitFor([&] { return panel->x() == open_x; }, 3000)) {
        std::fprintf(stderr, "panel never opened\n");
        return 1;
    }
    QPushButton* settings = nullptr;
    QPushButton* faqs = nullptr;
    for (auto* b : panel->findChildren<QPushButton*>()) {
        if (b->text() == "Settings") settings = b;
        if (b->text() == "FAQs") faqs = b;
    }
    QWidget* header = panel->main_layout->itemAt(0)->widget();
    QWidget* separator = panel->main_layout->itemAt(2)->widget();
    QCursor::setPos(faqs->mapToGlobal(faqs->rect().center()));
    if (!test::wait_or_say([&] { return faqs->underMouse(); }, 5000, "the pointer over FAQs") ||
        !test::settle_window(window))
        return 1;

    if (!test::save_window_grab(window, argv[1])) return 1;
    test::print_rect("panel", panel, &window);
    test::print_rect("header", header, &window);
    test::print_rect("title", panel->findChild<QLabel*>("MenuTitle"), &window);
    test::print_rect("close", panel->close_button, &window);
    test::print_rect("separator", separator, &window);
    test::print_rect("settings", settings, &window);
    test::print_rect("faqs", faqs, &window);
    test::print_rect("storage_value", OverviewPage::row_value(window.overview_page->storage_row), &window);
    return 0;
}
