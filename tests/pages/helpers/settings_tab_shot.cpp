// Shows one settings tab as the Settings page holds it, in a tab widget the
// size of the window's page area, on the current display; saves a grab to
// <out>/<tab>.png and prints "cut <text>" for every text that does not fit,
// "layout <finding>" for every part out of place and the window-relative
// rectangles of the tab's parts ("name x y w h").
//
// Usage: settings_tab_shot <out folder> <store folder> restore|schedule
// (the simulated machine comes from the environment).

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/database/database.h"
#include "pages/setting_pages/restore_point_settings.h"
#include "pages/setting_pages/schedule_settings.h"
#include "ui/fonts.h"
#include "ui/resources.h"
#include "ui/styles/common_pages.h"
#include "ui/styles/styles.h"

#include "support/layout_checks.h"
#include "support/text_fit.h"
#include "support/window_shot.h"

using namespace quorvane;

int main(int argc, char** argv) {
    ui::load_resources();
    QApplication app(argc, argv);
    ui::install_font_substitutions();
    if (argc != 4) {
        std::fprintf(stderr, "usage: settings_tab_shot <out> <store folder> restore|schedule\n");
        return 2;
    }
    const std::filesystem::path out(argv[1]);
    const std::string which = argv[3];
    StoreSettings settings;
    settings.db_path = std::filesystem::path(argv[2]) / "system.bin";
    Database store(settings);

    // The page area of the 1100 x 640 window, below the title bar and beside the navigation column.
    QWidget window;
    window.setObjectName("ContentArea");
    window.resize(1000, 560);
    styles::apply_dark_theme(&window);
    auto* tabs = new QTabWidget(&window);
    tabs->setStyleSheet(styles::settings_pg_style());
    tabs->setGeometry(window.rect());
    for (const char* name : {"General", "Drivers"}) tabs->addTab(new QWidget(), name);
    RestorePointSettings* restore = nullptr;
    ScheduleSettings* schedule = nullptr;
    if (which == "restore") tabs->addTab(restore = new RestorePointSettings(&store), "Restore Point");
    else
        tabs->addTab(new QWidget(), "Restore Point");
    if (which == "schedule") tabs->addTab(schedule = new ScheduleSettings(&store), "Schedule");
    else
        tabs->addTab(new QWidget(), "Schedule");
    tabs->addTab(new QWidget(), "About");
    tabs->setCurrentIndex(restore ? 2 : 3);
    if (!restore && !schedule) return 2;

    if (!test::show_and_settle(window)) return 1;
    if (restore) {
        restore->start_loading();
        if (!QTest::qWaitFor([&] { return restore->running_loads() == 0 && restore->table->rowCount() > 0; }, 60000))
            return 1;
        restore->table->selectRow(0);
        if (!test::settle_window(window)) return 1;
        test::print_rect("table", restore->table, &window);
        test::print_rect("remove", restore->remove_btn, &window);
        test::print_rect("restore", restore->restore_btn, &window);
    } else {
        if (!test::settle_window(window)) return 1;
        test::print_rect("next_run", schedule->next_run_label, &window);
        // The date's row up to its card's right edge: how wide the date is depends on the day.
        const QWidget* card = schedule->next_run_label->parentWidget();
        const QPoint at = schedule->next_run_label->mapTo(&window, QPoint(0, 0));
        std::printf("next_run_row %d %d %d %d\n", at.x(), at.y(),
                    card->mapTo(&window, QPoint(card->width(), 0)).x() - at.x(), schedule->next_run_label->height());
        test::print_rect("save", schedule->apply_btn, &window);
        test::print_rect("start_date", schedule->date_edit, &window);
    }
    QWidget* tab = restore ? static_cast<QWidget*>(restore) : schedule;
    for (const auto& text : test::cut_labels(tab, true)) std::printf("cut %s\n", text.c_str());
    for (QPushButton* button : tab->findChildren<QPushButton*>())
        if (button->width() < button->sizeHint().width()) std::printf("cut %s\n", button->text().toStdString().c_str());
    return test::save_and_check_grab(window, tab, (out / (which + ".png")).c_str()) ? 0 : 1;
}
