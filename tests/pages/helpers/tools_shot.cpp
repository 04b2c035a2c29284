// Opens the main window on the current display as a user would, waits for its
// start-up and the system report, and saves what the Overview and each built
// Settings tab show: <out>/overview.png, general.png, drivers.png, about.png,
// and the Ignore list tab alone in a window of the page area's size as
// ignore.png. It writes what the pages show to <out>/pages.json (values, and
// every text that does not fit, per picture) and prints the window-relative
// rectangles of their parts, one "name x y w h" per line, and every part out of
// place as "layout <finding>".
//
// Usage: tools_shot <out folder> <store folder> <client base> <CA bundle>

#include <QApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <cstdio>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "core/database/database.h"
#include "pages/overview_page.h"
#include "pages/setting_pages/ignore_drivers_settings.h"
#include "pages/settings_page.h"
#include "ui/fonts.h"
#include "ui/resources.h"

#include "support/layout_checks.h"
#include "support/main_window_shot.h"
#include "support/text_fit.h"

using namespace quorvane;

int main(int argc, char** argv) {
    ui::load_resources();
    QApplication app(argc, argv);
    ui::install_font_substitutions();
    if (argc != 5) {
        std::fprintf(stderr, "usage: tools_shot <out> <store folder> <client base> <CA bundle>\n");
        return 2;
    }
    const std::filesystem::path out(argv[1]);
    const ShellSetup setup = test::shot_setup(argv[2], argv[3], argv[4]);
    {
        // Folders of fixed names on the Drivers tab: the default ones lie in this run's temporary folder.
        Database store(setup.store);
        CreateInitialSettings(store);
        for (const auto& [key, folder] : {std::pair{&AppDbSettings::DOWNLOAD_PATH, "Download"},
                                          std::pair{&AppDbSettings::DEFAULT_DOWNLOAD_PATH, "Download"},
                                          std::pair{&AppDbSettings::BACKUP_PATH, "Backup"},
                                          std::pair{&AppDbSettings::DEFAULT_BACKUP_PATH, "Backup"}})
            store.set_setting(*key, std::string("/home/user/AppData/Roaming/Halvenstrand/Quorvane/") + folder);
        store.close();
    }
    Vantrelle window(false, std::nullopt, setup);
    if (!test::show_loaded(window)) return 1;
    OverviewPage* overview = window.overview_page;
    if (!overview ||
        !test::wait_or_say([&] { return OverviewPage::row_value(overview->sys_row)->text() != "Loading..."; }, 60000,
                           "the system report") ||
        !test::settle_window(window))
        return 1;

    nlohmann::json shown;
    auto& values = shown["overview"];
    for (auto [name, row] : {std::pair{"system", overview->sys_row}, std::pair{"processor", overview->proc_row},
                             std::pair{"graphics", overview->gfx_row}, std::pair{"memory", overview->ram_row},
                             std::pair{"storage", overview->storage_row}, std::pair{"board", overview->mb_row}}) {
        values[name] = OverviewPage::row_value(row)->text().toStdString();
        values[std::string(name) + "_drawn"] = OverviewPage::row_value(row)->elided_text().toStdString();
    }
    values["storage_tip"] = OverviewPage::row_value(overview->storage_row)->toolTip().toStdString();
    values["status"] = overview->status_text_label->text().toStdString();
    // The hardware values are cut with an ellipsis by design, and shown whole in their tooltips.
    std::vector<std::string> cut;
    for (const auto& entry : test::cut_labels(overview)) {
        bool elided = false;
        for (ElidedLabel* label : overview->findChildren<ElidedLabel*>())
            elided |= entry.rfind(label->text().toStdString() + ": ", 0) == 0;
        if (!elided) cut.push_back(entry);
    }
    shown["cut"]["overview"] = cut;
    if (!test::save_window_grab(window, (out / "overview.png").c_str())) return 1;
    test::print_rect("overview", overview, &window);
    test::print_rect("main_card", overview->main_card, &window);
    test::print_rect("right_panel", overview->right_panel, &window);
    test::print_rect("status_text", overview->status_text_label, &window);
    test::print_rect("sys_row", overview->sys_row, &window);
    test::print_rect("storage_value", OverviewPage::row_value(overview->storage_row), &window);
    // The busy overlay over the page, as at start-up: its text keeps off the page's texts.
    window.set_app_busy(true);
    if (!test::save_and_check_grab(window, overview, (out / "overview-busy.png").c_str(), window.busy_overlay))
        return 1;
    test::print_rect("busy", window.busy_overlay->findChild<QLabel*>(), &window);
    window.set_app_busy(false);

    window.open_sidebar_page(AppPages::SETTINGS);
    auto* settings = qobject_cast<SettingsPage*>(window.stack->widget(AppPages::SETTINGS));
    if (!settings) return 1;
    for (auto [tab, name] :
         {std::pair{AppSettingsTabs::GENERAL, "general"}, std::pair{AppSettingsTabs::DRIVER, "drivers"},
          std::pair{AppSettingsTabs::ABOUT, "about"}}) {
        settings->tabs->setCurrentIndex(tab);
        if (!test::settle_window(window)) return 1;
        shown["cut"][name] = test::cut_labels(settings->tabs->currentWidget(), true);
        if (!test::save_and_check_grab(window, settings, (out / (std::string(name) + ".png")).c_str())) return 1;
        test::print_rect(name, settings->tabs->currentWidget(), &window);
    }
    for (const QLabel* label : settings->tabs->currentWidget()->findChildren<QLabel*>())
        if (label->text().contains(QStringLiteral("©"))) test::print_rect("copyright", label, &window);
    // The tab bar as the About tab left it: every tab but the last unselected.
    const QTabBar* bar = settings->tabs->tabBar();
    const QPoint bar_at = bar->mapTo(&window, QPoint(0, 0));
    const QRect first_tab = bar->tabRect(0).translated(bar_at);
    std::printf("tab_general %d %d %d %d\n", first_tab.x(), first_tab.y(), first_tab.width(), first_tab.height());

    IgnoreDriversSettings ignore;
    ignore.setStyleSheet(styles::settings_pg_style());
    ignore.setAttribute(Qt::WA_StyledBackground);
    ignore.resize(settings->tabs->currentWidget()->size());
    if (!test::show_and_settle(ignore)) return 1;
    shown["cut"]["ignore"] = test::cut_labels(&ignore, true);
    if (!test::save_window_grab(ignore, (out / "ignore.png").c_str())) return 1;

    std::ofstream(out / "pages.json") << shown.dump(2);
    std::fflush(stdout);
    return 0;
}
