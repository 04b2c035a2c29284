// Shows a page of the driver tools at the size of the window's page area on a
// real X server and saves what it shows, printing every text that does not fit
// as "cut <text>", every part out of place as "layout <finding>" and the rectangles of some parts as "name x y w h".
//   driver_pages_shot backup <png>
//   driver_pages_shot restore <png> <store folder> <backup folder>   (also <png>-drivers.png)
//   driver_pages_shot result <png>                                   (also <png>-progress.png)

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/database/database.h"
#include "pages/backup_page.h"
#include "pages/restore_page.h"
#include "pages/restore_views.h"
#include "support/fixed_store.h"
#include "support/layout_checks.h"
#include "support/text_fit.h"
#include "support/window_shot.h"
#include "ui/application.h"
#include "ui/fonts.h"
#include "ui/resources.h"
#include "ui/styles/styles.h"

using namespace quorvane;

namespace {

// The screenshot test checks its pictures against this same size, so the two have to change
// together.
constexpr QSize PAGE_AREA(960, 458);

// The window is settled before labels are measured, because text can only be judged as cut once
// the layout has its final sizes. A false result becomes exit code 1 in the callers.
bool shoot(QWidget& widget, const std::string& png) {
    widget.resize(PAGE_AREA);
    if (!test::settle_window(widget)) return false;
    for (const auto& text : test::cut_labels(&widget)) std::printf("cut %s\n", text.c_str());
    // Frame gives its window one direct child, the content, so this finds the page itself and not
    // some widget deeper inside it.
    const auto* page = widget.findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    return test::save_and_check_grab(widget, page, png.c_str());
}

// A window of the page area's size in the program's theme holding `content`.
struct Frame {
    // setParent hands the content to the window, which is a member here, so the content is deleted
    // when the Frame goes out of scope. Callers must not use the page after that.
    explicit Frame(QWidget* content) {
        window.setObjectName(QStringLiteral("ShotFrame"));
        styles::apply_dark_theme(&window);
        content->setParent(&window);
        window.setFixedSize(PAGE_AREA);
        // The window has no layout, so the content would keep its own size and place without this.
        content->setGeometry(QRect(QPoint(0, 0), PAGE_AREA));
    }
    QWidget window;
};

int backup(const std::string& png) {
    auto* page = new BackupPage(nullptr);
    Frame frame(page);
    if (!test::show_and_settle(frame.window)) return 1;
    // qWaitFor keeps the event loop running while the page loads; after two minutes without an end
    // the run fails.
    if (!QTest::qWaitFor([&] { return !page->loading(); }, 120000)) return 1;
    QTreeWidgetItem* root = page->driver_tree->topLevelItem(0);
    for (int i = 0; i < root->childCount(); ++i) {
        // The loop does not stop at a match: if several groups began with this word, all would be
        // expanded and the last one's first driver would stay selected.
        if (!root->child(i)->text(0).startsWith(QStringLiteral("Graphics"))) continue;
        root->child(i)->setExpanded(true);
        page->driver_tree->setCurrentItem(root->child(i)->child(0));
        root->child(i)->child(0)->setCheckState(0, Qt::Unchecked);
    }
    test::print_rect("start", page->start_btn, &frame.window);
    test::print_rect("tree", page->driver_tree, &frame.window);
    return shoot(frame.window, png) ? 0 : 1;
}

int restore(const std::string& png, const std::filesystem::path& store_folder, const std::string& backups) {
    // Declared before the Frame so that it is destroyed after it: on the early returns the page,
    // which was given a pointer to this store, goes first.
    Database store(test::fixed_store(store_folder / "system.bin"));
    // The backup path and the shorter delay are both set before the page exists, so its listing
    // starts with them.
    store.set_setting(AppDbSettings::BACKUP_PATH, backups);
    RestorePage::listing_delay_ms() = 100;
    auto* page = new RestorePage(&store);
    Frame frame(page);
    if (!test::show_and_settle(frame.window)) return 1;
    // An empty list counts as a failure too, since the next step takes the first backup.
    if (!QTest::qWaitFor([&] { return !page->listing(); }, 20000) || page->backup_tree->topLevelItemCount() == 0)
        return 1;
    QTreeWidgetItem* first = page->backup_tree->topLevelItem(0);
    page->backup_tree->setCurrentItem(first);
    // setCurrentItem sends no itemClicked signal, so the selection handler is called by hand
    // before the restore is started below.
    page->on_backup_selected(first, 0);
    test::print_rect("start", page->start_btn, &frame.window);
    if (!shoot(frame.window, png)) return 1;
    page->on_start_restore();
    // Read straight after on_start_restore without a wait, so that call has to have filled the
    // driver tree by the time it returns.
    QTreeWidgetItem* root = page->driver_tree->topLevelItem(0);
    if (root->childCount() > 0) root->child(0)->setExpanded(true);
    const bool ok = shoot(frame.window, png + "-drivers.png");
    // Deleting the page takes it off the window's child list, so the Frame does not delete it
    // again. It goes before store.close() because it was built on that store.
    delete page;
    store.close();
    return ok ? 0 : 1;
}

// The view inside a ground like the Restore page's, which carries its sheet.
QWidget* on_restore_ground(QWidget* view) {
    // Created without a parent: the layout makes the view a child of the ground, and Frame then
    // takes the ground, so one owner frees both.
    auto* ground = new QWidget;
    ground->setObjectName(QStringLiteral("RestoreRoot"));
    ground->setAttribute(Qt::WA_StyledBackground, true);
    ground->setStyleSheet(styles::restore_pg_style());
    auto* layout = new QVBoxLayout(ground);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    return ground;
}

int result(const std::string& png) {
    auto* view = new RestoreSuccessView({"Intel(R) UHD Graphics 630", "System Firmware"}, true);
    Frame frame(on_restore_ground(view));
    if (!test::show_and_settle(frame.window)) return 1;
    test::print_rect("restart", view->restart_btn, &frame.window);
    test::print_rect("finish", view->finish_btn, &frame.window);
    if (!shoot(frame.window, png)) return 1;

    auto* progress = new RestoreProgressView(2);
    // A second window while the first is still open; its rectangle is therefore measured against
    // progress_frame, not frame.
    Frame progress_frame(on_restore_ground(progress));
    progress->update_status(QStringLiteral("Restoring: Intel(R) UHD Graphics 630..."));
    // The screenshot test samples the filled part of this bar 12 pixels from its left edge, so the
    // value must stay high enough to cover that point.
    progress->update_current_val(60);
    progress->update_total_val(50);
    if (!test::show_and_settle(progress_frame.window)) return 1;
    test::print_rect("current_bar", progress->current_progress_bar, &progress_frame.window);
    return shoot(progress_frame.window, png + "-progress.png") ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    ui::load_resources();
    QuorvaneApplication app(argc, argv);
    ui::install_font_substitutions();
    // With fewer than two arguments the mode is left empty and the usage text follows, so backup
    // and result can read argv[2] without a check of their own. Restore needs exactly four
    // arguments, which makes argc 5.
    const std::string mode = argc > 2 ? argv[1] : "";
    if (mode == "backup") return backup(argv[2]);
    if (mode == "restore" && argc == 5) return restore(argv[2], argv[3], argv[4]);
    if (mode == "result") return result(argv[2]);
    std::fprintf(stderr, "usage: driver_pages_shot backup|restore|result <png> [...]\n");
    return 2;
}
