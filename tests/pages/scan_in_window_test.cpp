// The Scan page in the real main window, as the program runs it.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>

#include "app/left_sidebar.h"
#include "app/main_window.h"
#include "core/worker.h"
#include "pages/scan_fixture.h"
#include "ui/message_box.h"

namespace quorvane {
namespace {

using test::ScanMachine;
using test::wait_until;

// Presses OK on the automatic scan's question as soon as it shows.
struct ConfirmAutomaticScan {
    // Polls from the event loop, so it can also answer a box that runs a loop of its own while the
    // test's code is waiting.
    QTimer timer;
    ConfirmAutomaticScan() {
        QObject::connect(&timer, &QTimer::timeout, [] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<AppMessageBox*>(w);
                // Only a visible box with a cancel button counts as a question. Plain notices are
                // left alone, and so is a box that has already closed.
                if (box && box->isVisible() && box->cancel_button()) box->ok_button()->click();
            }
        });
        timer.start(20);
    }
};

std::unique_ptr<Vantrelle> auto_scan_window(ScanMachine& machine) {
    // Written before the window is built, so that the window finds the flag already cleared in the
    // store it opens from the same settings.
    machine.store->set_bool(AppDbSettings::FIRST_RUN, false);
    ShellSetup setup;
    setup.store = machine.settings;
    setup.api_base = machine.backend.client_base();
    setup.ca_bundle = machine.backend.ca_bundle();
    auto window = std::make_unique<Vantrelle>(true, std::nullopt, setup);
    window->show();
    return window;
}

// Finds the page by its type and gives null while the stack holds none, which is why the tests
// poll it.
ScanPage* scan_page_of(Vantrelle& window) {
    for (int i = 0; i < window.stack->count(); ++i)
        if (auto* page = qobject_cast<ScanPage*>(window.stack->widget(i))) return page;
    return nullptr;
}

TEST(ScanInWindow, AutoScanRunsExactlyOneScanIntoTheResults) {
    ScanMachine machine;
    ASSERT_TRUE(machine.enrolled);
    ConfirmAutomaticScan confirm;
    auto window = auto_scan_window(machine);
    ASSERT_TRUE(wait_until([&] { return scan_page_of(*window) != nullptr; }, 10000));
    ScanPage* page = scan_page_of(*window);
    // The spy can only be attached once the page exists. The check on the next line shows that the
    // scan has not ended by then, so its end is still to be counted.
    QSignalSpy ends(page, &Page::auto_scan_finished);
    EXPECT_TRUE(window->auto_scan_in_progress());
    ASSERT_TRUE(wait_until([&] { return !window->auto_scan_in_progress(); }, 60000));
    EXPECT_EQ(page->view(), ScanPage::View::Results);
    EXPECT_EQ(ends.count(), 1);
    EXPECT_FALSE(window->sidebar->shield()->isVisible());
    // The store is fresh, so the first stored scan gets id 1, and a second one would raise the
    // latest id.
    EXPECT_EQ(machine.store->get_latest_scan_id(), std::optional<std::int64_t>(1)) << "one scan, stored once";
    EXPECT_EQ(page->current_scan_id, std::optional<std::int64_t>(1));
    test::pump_for(200);  // no second end comes after the first
    EXPECT_EQ(ends.count(), 1);
}

TEST(ScanInWindow, ClosingTheWindowDuringASlowScanEndsCleanly) {
    ScanMachine machine;
    // The two second delay keeps the scan busy long enough for the window to be destroyed in the
    // middle of it.
    machine.sim.set_knob("signed_drivers", {{"delay_ms", 2000}});
    ConfirmAutomaticScan confirm;
    auto window = auto_scan_window(machine);
    ASSERT_TRUE(wait_until([&] { return scan_page_of(*window) && scan_page_of(*window)->scan_running(); }, 10000));
    window.reset();
    // Read straight after the reset: destroying the window must itself wait for the scan's thread.
    EXPECT_EQ(running_worker_threads(), 0);
    test::pump_for(100);  // reports still queued for the gone window store nothing
    EXPECT_FALSE(machine.store->get_latest_scan_id()) << "the stopped scan stored nothing";
}

}  // namespace
}  // namespace quorvane
