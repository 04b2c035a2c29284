// Opens the main window on a stored scan on a real X server, then saves these
// grabs: the outdated driver's card over the window (argv[1]) and an up-to-date
// one's (argv[1]-current.png), the Scan page's backup and download steps as a
// run enters them (argv[2]-backup.png, argv[2]-download.png), its install step
// above the activity log (argv[2]) and the result view with the
// restart offer (argv[3]), also under the busy overlay (argv[3]-busy.png), then
// without the offer (argv[3]-status.png).
// Prints the window-relative rectangles of their parts ("name x y w h"), "cut
// <text>" for every text that does not fit and "layout <finding>" for every
// part out of place.

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>

#include <cstdio>

#include "app/main_window.h"
#include "core/database/database.h"
#include "engine/update_worker.h"
#include "pages/driver_cards.h"
#include "pages/driver_item.h"
#include "pages/driver_rows.h"
#include "pages/outdated_drivers_view.h"
#include "pages/scan_page.h"
#include "pages/update_views.h"
#include "support/layout_checks.h"
#include "support/main_window_shot.h"
#include "support/text_fit.h"
#include "ui/application.h"
#include "ui/fonts.h"
#include "ui/resources.h"
#include "ui/styles/styles.h"

using namespace quorvane;
using nlohmann::json;

namespace {

// Holds the run open until the page stops it, so the views stay as set here.
class IdleWorker : public DriverUpdateWorker {
public:
    using DriverUpdateWorker::DriverUpdateWorker;

protected:
    void work() override {
        while (!stop_requested()) QThread::msleep(20);
    }
};

void report_cut(const QWidget* root) {
    for (const std::string& text : test::cut_labels(root)) std::printf("cut %s\n", text.c_str());
    for (const QPushButton* b : root->findChildren<QPushButton*>())
        if (b->isVisibleTo(root) && !b->text().isEmpty() && b->width() < b->sizeHint().width())
            std::printf("cut %s\n", qPrintable(b->text()));
}

const json DRIVERS = json::array({
    {{"device_id", "PCI\\VEN_10EC&DEV_8168\\01"},
     {"device_name", "Realtek PCIe GbE Family Controller"},
     {"category", "Network"},
     {"provider", "Realtek"},
     {"driver_date", "14-03-2021"},
     {"driver_version", "10.48.1"}},
    {{"device_id", "HDAUDIO\\FUNC_01\\02"},
     {"device_name", "High Definition Audio Device"},
     {"category", "Audio inputs and outputs"},
     {"provider", "Microsoft"},
     {"driver_date", "21-06-2006"},
     {"driver_version", "10.0.19041.1"}},
});
const json UPDATES = json::array({
    {{"device_id", "PCI\\VEN_10EC&DEV_8168\\01"},
     {"device_name", "Realtek PCIe GbE Family Controller"},
     {"driver_id", "rtl-8168"},
     {"current_version", "10.48.1"},
     {"latest_version", "10.68.815.2023"},
     {"release_date", "2023-08-15"},
     {"is_whql", true}},
});

}  // namespace

int main(int argc, char** argv) {
    ui::load_resources();
    QuorvaneApplication app(argc, argv);
    ui::install_font_substitutions();
    if (argc != 5) {
        std::fprintf(stderr, "usage: update_views_shot <card png> <install png> <result png> <store folder>\n");
        return 2;
    }
    const ShellSetup setup = test::shot_setup(argv[4], "https://127.0.0.1:9");  // nothing is scanned here
    {
        Database store(setup.store);
        CreateInitialSettings(store);
        const std::int64_t id = store.insert_scan(json{{"drivers", DRIVERS}}.dump(), "success", UPDATES.dump());
        store.bulk_upsert_drivers(combine_driver_rows(parse_update_records(UPDATES), DRIVERS).rows, id);
        store.close();
    }
    Vantrelle window(false, std::nullopt, setup);
    if (!test::show_loaded(window)) return 1;
    ScanPage* page = test::open_scan_results(window);
    if (!page) return 1;
    auto* list = page->findChild<OutdatedDriversView*>();
    DriverItem* row = list->rows().front();

    auto* card = new DriverInfoModal(&window, &row->driver_data);
    if (!test::settle_window(window)) return 1;
    test::print_rect("card", card->card, &window);
    test::print_rect("card_name", card->name_label, &window);
    test::print_rect("card_status", card->status_label, &window);
    test::print_rect("card_quick_update", card->quick_update_btn, &window);
    report_cut(card);
    if (!test::save_window_grab(window, argv[1])) return 1;
    card->close_modal();

    // An up-to-date driver's card, with its "SECURE" pill.
    DriverItem* current = nullptr;
    for (DriverItem* item : list->rows())
        if (!item->is_outdated) current = item;
    if (!current) return 1;
    auto* secure = new DriverUpToDateModal(&window, &current->driver_data);
    if (!test::settle_window(window)) return 1;
    for (const QLabel* label : secure->findChildren<QLabel*>())
        if (label->text() == "SECURE") test::print_rect("secure_pill", label, &window);
    report_cut(secure);
    if (!test::save_and_check_grab(window, secure, (std::string(argv[1]) + "-current.png").c_str())) return 1;
    secure->close_modal();

    page->make_update_worker = [](Database* db, std::vector<UpdateRecord> updates, APIClient* client,
                                  std::int64_t scan_id) {
        return new IdleWorker(db, std::move(updates), client, scan_id);
    };
    page->start_update_driver(parse_update_records(UPDATES));
    // The backup and the download step as the run enters them, then the install
    // step under way. The switches come as the run sends them, here on the page's own thread.
    if (!test::settle_window(window) ||
        !test::save_and_check_grab(window, page, (std::string(argv[2]) + "-backup.png").c_str()))
        return 1;
    emit page->worker()->switch_to_download_signal({});
    if (!test::settle_window(window) ||
        !test::save_and_check_grab(window, page, (std::string(argv[2]) + "-download.png").c_str()))
        return 1;
    emit page->worker()->switch_to_install_signal({});
    UpdateStepView* step = page->current_step_view();
    step->update_total_progress(1, 3);
    step->set_current_driver(QStringLiteral("Realtek PCIe GbE Family Controller"));
    step->update_current_progress(30);
    ConsoleLogWidget* console = page->persistent_console();
    console->log(QStringLiteral("Initializing Driver Update Engine Pipeline..."), "info");
    console->log(QStringLiteral("System backup successfully archived. Moving to download step."), "success");
    console->log(QStringLiteral("Downloading of drivers is complete. Moving to Installation of drivers..."), "success");
    console->log(QStringLiteral("Restore point skipped: <b>System Restore</b> is off"), "warning");
    console->log(QStringLiteral("Installation failed on module [High Definition Audio Device]: pnputil exit code 5."),
                 "error");
    if (!test::settle_window(window)) return 1;
    test::print_rect("step_title", step->title_label, &window);
    test::print_rect("step_item", step->current_driver_label, &window);
    test::print_rect("step_task_bar", step->current_progress, &window);
    test::print_rect("step_total_bar", step->total_progress, &window);
    test::print_rect("step_task_percent", step->task_percent_label, &window);
    test::print_rect("console", console->console, &window);
    test::print_rect("page", page, &window);
    report_cut(page);
    if (!test::save_and_check_grab(window, page, argv[2])) return 1;

    page->worker()->controller->restart_manager->reboot_required = true;
    page->_render_success_page(UpdateSummary{2, 2, 1, 1, 1, std::vector<FailedUpdate>{}});
    if (!test::settle_window(window)) return 1;
    auto* result = page->findChild<InstallSuccessView*>();
    if (!result) {
        std::fprintf(stderr, "no result view\n");
        return 1;
    }
    test::print_rect("result_title", result->title_label, &window);
    test::print_rect("result_summary", result->summary_label, &window);
    test::print_rect("result_box", result->box_label, &window);
    test::print_rect("result_finish", result->finish_btn, &window);
    report_cut(result);
    std::fflush(stdout);
    if (!test::save_and_check_grab(window, page, argv[3])) return 1;
    // "Restart Computer Now" keeps the window busy until the restart: the overlay's
    // text must keep off the view's texts.
    window.set_app_busy(true);
    if (!test::save_and_check_grab(window, page, (std::string(argv[3]) + "-busy.png").c_str(), window.busy_overlay))
        return 1;
    window.set_app_busy(false);

    page->worker()->controller->restart_manager->reboot_required = false;
    page->_render_success_page(UpdateSummary{1, 1, 0, 1, 0, std::vector<FailedUpdate>{}});
    if (!test::settle_window(window)) return 1;
    return test::save_and_check_grab(window, page, (std::string(argv[3]) + "-status.png").c_str()) ? 0 : 1;
}
