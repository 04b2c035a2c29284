// Driver updates as a user makes them in the main window, on real parts: the
// window enrols with the reference backend, the Scan page scans winsim's sample
// machine, a press on an outdated row opens its card, Quick Update and Update
// All pass through the real installation notice (answered with Enter), and the
// window's busy overlay covers each run until its result view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include "app/main_window.h"
#include "engine/update_worker.h"
#include "pages/driver_cards.h"
#include "pages/driver_item.h"
#include "pages/installation_dialog.h"
#include "pages/outdated_drivers_view.h"
#include "pages/scan_fixture.h"
#include "ui/busy_overlay.h"
#include "ui/message_box.h"
#include "ui/pre_screen.h"

namespace quorvane {
namespace {

using nlohmann::json;
using test::shown;
using test::wait_until;
using View = ScanPage::View;

// Presses Enter on the next installation notice, once it is up.
void enter_on_next_notice(int* answered) {
    QTimer::singleShot(0, [answered] {
        if (!wait_until([] { return qobject_cast<InstallNoticeDialog*>(QApplication::activeModalWidget()); }, 30000))
            return;
        QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return);
        ++*answered;
    });
}

std::string text_of(const json& record, const char* key) {
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

TEST(ScanPageUpdatesInTheWindow, CardQuickUpdateThenUpdateAllLeaveEveryRowUpToDate) {
    test::ScanMachine parts;  // tools, backend and environment; the window keeps its own store
    test::clear_quit_request();
    ShellSetup setup;
    setup.store.db_path = parts.home / "window" / "system.bin";
    setup.api_base = parts.backend.client_base();
    setup.ca_bundle = parts.backend.ca_bundle();
    {
        Database store(setup.store);
        CreateInitialSettings(store);
        store.set_bool(AppDbSettings::FIRST_RUN, false);
        store.close();
    }
    // A box the program raises would wait for a user: it is closed and counted.
    std::vector<QString> boxes;
    QTimer box_closer;
    QObject::connect(&box_closer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<AppMessageBox*>(w); box && box->isVisible()) {
                boxes.push_back(box->message_label()->text());
                box->ok_button()->click();
            }
    });
    box_closer.start(50);
    Vantrelle window(false, std::nullopt, setup);
    window.show();
    // What the program's entry does: the server check and the enrolment.
    window.run_startup_checks();
    ASSERT_TRUE(wait_until([&] { return window.is_loaded() && window.database->fetch_key_id().has_value(); }, 60000));
    ASSERT_TRUE(
        wait_until([&] { return !window.startup_chain_running() && !window.busy_overlay->isVisible(); }, 60000));

    window.switch_page(AppPages::SCAN);
    auto* intro = qobject_cast<PreScreen*>(window.stack->widget(AppPages::SCAN));
    ASSERT_NE(intro, nullptr);
    auto* page = qobject_cast<ScanPage*>(intro->skip_to_next_page({true}));
    ASSERT_NE(page, nullptr);
    page->timing.success_delay_ms = 20;
    page->make_update_worker = [](Database* db, std::vector<UpdateRecord> updates, APIClient* client,
                                  std::int64_t scan_id) {
        auto* w = new DriverUpdateWorker(db, std::move(updates), client, scan_id);
        w->pause_after_backup = w->pause_before_download = w->pause_before_install = 0.05;
        return w;
    };
    ASSERT_TRUE(wait_until([&] { return page->view() == View::Results; }, 120000));
    ASSERT_TRUE(test::settle(window));

    // Follows the overlay while the run goes: on once it starts, off at the result.
    auto run_to_result = [&] {
        bool covered = false;
        EXPECT_TRUE(wait_until(
            [&] {
                covered = covered || (page->view() == View::Updating && window.busy_overlay->isVisible());
                return page->view() == View::UpdateResult;
            },
            120000));
        EXPECT_TRUE(covered) << "the overlay covers the run";
        EXPECT_FALSE(window.busy_overlay->isVisible()) << "and leaves at the result";
    };

    // A press on an outdated row opens its card over the whole window.
    OutdatedDriversView* list = shown<OutdatedDriversView>(*page);
    DriverItem* row = list->rows().front();
    ASSERT_TRUE(row->is_outdated);
    const std::string device_id = text_of(row->driver_data, "device_id");
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(300, 20));
    auto* card = window.findChild<DriverInfoModal*>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->parentWidget(), &window);
    EXPECT_TRUE(card->isVisible());
    int answered = 0;
    enter_on_next_notice(&answered);
    card->quick_update_btn->click();
    EXPECT_EQ(answered, 1);
    EXPECT_FALSE(card->isVisible());
    run_to_result();
    InstallSuccessView* result = shown<InstallSuccessView>(*page);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->summary_label->text(), QString::fromUtf8("\u2705 1 driver installed succesfully"));
    EXPECT_EQ(
        test::offer_of(*result),
        "StatusBox: \u26a0\ufe0f Some updates are still pending. Please review and try again. | Back to Scan Results");
    result->finish_btn->click();
    ASSERT_EQ(page->view(), View::Results);
    for (DriverItem* r : shown<OutdatedDriversView>(*page)->rows())
        if (text_of(r->driver_data, "device_id") == device_id) {
            EXPECT_FALSE(r->is_outdated);
        }

    // Update All, from the header of the rebuilt list.
    enter_on_next_notice(&answered);
    shown<OutdatedDriversView>(*page)->update_all_button()->click();
    EXPECT_EQ(answered, 2);
    run_to_result();
    result = shown<InstallSuccessView>(*page);
    ASSERT_NE(result, nullptr);
    // Among them the audio package, which asks for a restart: it is offered, and put off.
    EXPECT_EQ(test::offer_of(*result), test::RESTART_OFFERED) << result->summary_label->text().toStdString();
    result->finish_btn->click();
    ASSERT_EQ(page->view(), View::Results);
    EXPECT_FALSE(window.busy_overlay->isVisible());
    for (DriverItem* r : shown<OutdatedDriversView>(*page)->rows())
        EXPECT_FALSE(r->is_outdated) << text_of(r->driver_data, "device_name");
    EXPECT_FALSE(parts.sim.machine().contains("pending_restart"));

    EXPECT_TRUE(boxes.empty()) << boxes.front().toStdString();

    // winsim's machine took every package the backend offered.
    const json machine = parts.sim.machine();
    for (const json& d : machine["devices"])
        if (text_of(d, "device_id") == device_id) {
            EXPECT_NE(text_of(d, "driver_version"), "27.20.100.9466");
        }
}

}  // namespace
}  // namespace quorvane
