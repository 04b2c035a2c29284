// Opens the main window on the store in argv[2], which holds a scan, with the
// backend at argv[3] (CA bundle argv[4]), shows the Scan slot's results list,
// saves a grab of the window to argv[1], and with these added to argv[1]:
// "-current.png" scrolled to the first up-to-date row, "-selected.png" with the
// first row ticked and the pointer on the second, "-failed.png" the view of a
// scan that failed, and "-scanning.png" a new scan while the backend, held by
// the test, is asked for updates. Prints the window-relative rectangles of its
// parts ("name x y w h").

#include <QCheckBox>
#include <QCursor>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

#include <cstdio>

#include "pages/driver_item.h"
#include "pages/outdated_drivers_view.h"
#include "support/fixed_store.h"
#include "support/layout_checks.h"
#include "support/main_window_shot.h"
#include "ui/application.h"
#include "ui/fonts.h"
#include "ui/resources.h"

using namespace quorvane;

int main(int argc, char** argv) {
    ui::load_resources();
    QuorvaneApplication app(argc, argv);
    ui::install_font_substitutions();
    if (argc != 5) {
        std::fprintf(stderr, "usage: scan_results_shot <png> <store folder> <client base> <CA bundle>\n");
        return 2;
    }
    // The ring moves only when told: the scanning view is shot at a value set here.
    ScanPage::default_timing() = {1 << 30, 1000, 1 << 30, 1 << 30, 1 << 30};
    // The test made the store, with a fixed identity, on its own host.
    Vantrelle window(
        false, std::nullopt,
        test::shot_setup(test::fixed_store(std::filesystem::path(argv[2]) / "system.bin"), argv[3], argv[4]));
    if (!test::show_loaded(window)) return 1;
    ScanPage* page = test::open_scan_results(window);
    if (!page) return 1;
    auto* list = page->findChild<OutdatedDriversView*>();
    // The pointer rests on the status line, so no row shows its hover colour.
    QCursor::setPos(window.mapToGlobal(QPoint(300, 625)));
    const auto none_hovered = [&] {
        for (const DriverItem* row : list->rows())
            if (row->underMouse()) return false;
        return true;
    };
    if (!test::wait_or_say(none_hovered, 5000, "the pointer off the rows") || !test::settle_window(window)) return 1;
    const DriverItem* outdated = nullptr;
    const DriverItem* whql = nullptr;
    const DriverItem* current = nullptr;
    for (const DriverItem* row : list->rows()) {
        if (row->is_outdated && !outdated) outdated = row;
        if (row->whql_badge() && !whql) whql = row;
        if (!row->is_outdated && !current) current = row;
    }
    if (!outdated || !whql || !current) {
        std::fprintf(stderr, "the list lacks an outdated, a certified or an up-to-date row\n");
        return 1;
    }
    test::print_rect("header", list->findChild<QWidget*>("HeaderCard"), &window);
    test::print_rect("outdated_row", outdated, &window);
    test::print_rect("update_button", outdated->update_button(), &window);
    test::print_rect("outdated_name", outdated->name_label(), &window);
    test::print_rect("whql_badge", whql->whql_badge(), &window);
    test::print_rect("rescan", list->rescan_button(), &window);
    test::print_rect("update_all", list->update_all_button(), &window);
    test::print_rect("page", page, &window);
    if (!test::save_and_check_grab(window, page, argv[1])) return 1;
    list->findChild<QScrollArea*>()->ensureWidgetVisible(const_cast<DriverItem*>(current));
    if (!test::settle_window(window)) return 1;
    test::print_rect("current_row", current, &window);
    test::print_rect("uptodate_badge", current->uptodate_badge(), &window);
    if (!test::save_window_grab(window, (std::string(argv[1]) + "-current.png").c_str())) return 1;

    // Back at the top, the first row ticked and the pointer on the second, as a user choosing updates sees them.
    auto* scroll = list->findChild<QScrollArea*>();
    scroll->verticalScrollBar()->setValue(0);
    const auto& rows = list->rows();
    DriverItem* ticked = rows.at(0);
    DriverItem* hovered = rows.at(1);
    QTest::mouseClick(ticked->checkbox, Qt::LeftButton, {}, QPoint(4, ticked->checkbox->height() / 2));
    QCursor::setPos(hovered->mapToGlobal(QPoint(hovered->width() / 3, 8)));
    if (!test::wait_or_say([&] { return ticked->checkbox->isChecked() && hovered->underMouse(); }, 5000,
                           "a ticked row and the pointer on the next") ||
        !test::settle_window(window))
        return 1;
    test::print_rect("ticked_row", ticked, &window);
    test::print_rect("hovered_row", hovered, &window);
    if (!test::save_window_grab(window, (std::string(argv[1]) + "-selected.png").c_str())) return 1;

    // The view of a scan that could not be completed, the pointer off its buttons.
    QCursor::setPos(window.mapToGlobal(QPoint(300, 625)));
    page->_show_scan_failed_ui();
    if (!test::wait_or_say([&] { return page->view() == ScanPage::View::Failure; }, 5000, "the failure view") ||
        !test::settle_window(window))
        return 1;
    if (!test::save_and_check_grab(window, page, (std::string(argv[1]) + "-failed.png").c_str())) return 1;

    // Try Again: the scan runs until the backend, which the test holds, is asked for updates; the ring at 60 %.
    auto* again = page->findChild<QPushButton*>(QStringLiteral("TryAgainButton"));
    if (!again) return 1;
    QTest::mouseClick(again, Qt::LeftButton);
    if (!test::wait_or_say(
            [&] {
                return page->view() == ScanPage::View::Scanning && page->scan_path() &&
                       page->scan_path()->text() == QStringLiteral("Connecting to driver database...");
            },
            60000, "the scan asking the backend"))
        return 1;
    page->_update_scan_status(QStringLiteral("Scanning..."), QStringLiteral("Connecting to driver database..."), 60);
    page->tick_progress();
    if (!test::settle_window(window)) return 1;
    std::fflush(stdout);
    const bool saved = test::save_and_check_grab(window, page, (std::string(argv[1]) + "-scanning.png").c_str());
    page->api_client->abort();  // the held question ends now, not when the backend lets go
    return saved ? 0 : 1;
}
