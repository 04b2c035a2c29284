// Opens the main window on the store in argv[2], which holds a scan, with the
// backend at argv[3] (CA bundle argv[4]), shows the Scan slot's results list,
// saves a grab of the window to argv[1], and with these added to argv[1]:
// "-current.png" scrolled to the first up-to-date row, "-selected.png" with the
// first row ticked and the pointer on the second, "-failed.png" the view of a
// scan that failed, and "-scanning.png" a new scan while the backend, held by
// the test, is asked for updates. Prints the window-relative rectangles of its
// parts ("name x y w h").
// Before those, the states a user brings about in the list, each with its
// suffix added: "-end.png" scrolled to the end, "-hover.png" the pointer on a
// row's Update button, "-press.png" that button held down, "-keys.png" the row
// ticked with Space and Tab on to the next row, "-all.png" all ticked by
// select-all; then all are unticked again.

#include <QCheckBox>
#include <QCursor>
#include <QPushButton>
#include <QCheckBox>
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

namespace {

bool save_state(Vantrelle& window, const std::string& base, const char* suffix) {
    return test::settle_window(window) && test::save_window_grab(window, (base + suffix).c_str());
}

// The row whose widget lies under this point of the window, if any.
DriverItem* row_at(Vantrelle& window, QPoint at) {
    for (QWidget* w = window.childAt(at); w; w = w->parentWidget())
        if (auto* row = qobject_cast<DriverItem*>(w)) return row;
    return nullptr;
}

bool shoot_states(Vantrelle& window, OutdatedDriversView* list, const std::string& base) {
    // Nothing opens: a press shows its look only.
    DriverItem::set_detail_opener(
        {[](QWidget*, const nlohmann::json&, bool) -> QWidget* { return nullptr; }, [](QWidget*) { return false; }});
    QScrollBar* bar = list->findChild<QScrollArea*>()->verticalScrollBar();
    bar->setValue(bar->maximum());
    if (!save_state(window, base, "-end.png")) return false;

    bar->setValue(120);
    if (!test::settle_window(window)) return false;
    DriverItem* row = nullptr;
    for (int y = 300; y < 600 && !row; y += 20)
        if (DriverItem* at = row_at(window, QPoint(600, y)); at && at->is_outdated) row = at;
    if (!row) {
        std::fprintf(stderr, "no outdated row in view\n");
        return false;
    }
    QPushButton* update = row->update_button();
    QCursor::setPos(update->mapToGlobal(update->rect().center()));
    if (!test::wait_or_say([&] { return update->underMouse(); }, 5000, "the pointer on Update")) return false;
    if (!save_state(window, base, "-hover.png")) return false;
    QTest::mousePress(update, Qt::LeftButton);
    if (!save_state(window, base, "-press.png")) return false;
    QTest::mouseRelease(update, Qt::LeftButton, {}, QPoint(-5, -5));  // let go off the button: no click

    QCursor::setPos(window.mapToGlobal(QPoint(300, 625)));
    if (!test::wait_or_say([&] { return !row->underMouse(); }, 5000, "the pointer off the row")) return false;
    row->checkbox->setFocus(Qt::TabFocusReason);
    QTest::keyClick(row->checkbox, Qt::Key_Space);
    for (int i = 0; i < 2; ++i) QTest::keyClick(window.focusWidget(), Qt::Key_Tab);
    if (!save_state(window, base, "-keys.png")) return false;

    bar->setValue(0);
    list->select_all_cb->click();
    bar->setValue(300);
    if (!save_state(window, base, "-all.png")) return false;
    list->select_all_cb->click();
    bar->setValue(0);
    if (QWidget* focused = window.focusWidget()) focused->clearFocus();
    return test::settle_window(window);
}

}  // namespace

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
        for (const DriverItem* row : list->findChildren<DriverItem*>())
            if (row->underMouse()) return false;
        return true;
    };
    if (!test::wait_or_say(none_hovered, 5000, "the pointer off the rows") || !test::settle_window(window)) return 1;
    const DriverItem* outdated = nullptr;
    const DriverItem* whql = nullptr;
    const DriverItem* current = nullptr;
    // Rows are made as they are asked for: only up to the first up-to-date one.
    for (int i = 0; i < list->row_count() && !current; ++i) {
        const DriverItem* row = list->row(i);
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
    if (!shoot_states(window, list, argv[1])) return 1;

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
