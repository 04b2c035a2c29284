/*
 * Runs the restore point tab against simulated Windows tools and checks its table, its two
 * buttons, its message boxes and its busy signal. A typical test sets the machine's points, builds
 * the tab on the fixture's store, loads it and then clicks as a user would, with the box helper
 * giving the answers and recording each box. Loads run on worker threads and hand their list over
 * through the event queue, so a test has to wait for the thread and then deliver the posted events
 * before it reads a cell. The last test replaces the tab's query to hold one load back while
 * another overtakes it.
 */
#include "pages/setting_pages/restore_point_settings.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "pages/settings_fixture.h"
#include "ui/styles/restore_settings_page.h"

namespace quorvane {
namespace {

using nlohmann::json;
using test::SettingsMachine;
using test::wait_until;

// The tests expect this moment as 02:07 PM, so they depend on a local zone one hour ahead of UTC
// in winter. The WMI style date 20250101000000 moves in the same way, to 01:00 AM.
constexpr long long MARCH_2_13_07_12 = 1740920832;  // UTC

class RestoreTab : public ::testing::Test, public SettingsMachine {
protected:
    // The tab once its listing has been shown.
    void load(RestorePointSettings& tab) {
        // A failed ASSERT in here returns from this helper and not from the test that called it,
        // so that test still runs on to its own checks.
        tab.start_loading();
        ASSERT_TRUE(wait_until([&] { return tab.running_loads() == 0; }, 30000));
        QApplication::sendPostedEvents();  // the list, queued before the load's thread ended
    }
    std::vector<std::vector<QString>> cells(const RestorePointSettings& tab) const {
        std::vector<std::vector<QString>> rows;
        for (int r = 0; r < tab.table->rowCount(); ++r) {
            std::vector<QString> row;
            for (int c = 0; c < 3; ++c) row.push_back(tab.table->item(r, c) ? tab.table->item(r, c)->text() : "<none>");
            rows.push_back(row);
        }
        return rows;
    }
    void select_row(RestorePointSettings& tab, int row) {
        // Both calls are made because the tab looks at two things: its buttons follow the
        // selection, while a click acts on the current row.
        tab.table->setCurrentCell(row, 0);
        tab.table->selectRow(row);
    }
    std::vector<test::SystemEvent> events() { return test::system_events(store); }

    // Records every box in the order shown. An answer given with next_confirm(false) serves one
    // question, and later questions are accepted again.
    test::BoxAnswers boxes;
};

TEST_F(RestoreTab, ListsThePointsNewestFirstAndFollowsTheSelection) {
    // The order comes from the sequence number and not from the date: 12, 5, 3, although point 5
    // is the oldest by its date. The names are mapped too: "MODIFY_SETTINGS" reads "Modify
    // Settings", type 7 reads "System", and 14, which has no name here, is shown as its number.
    set_points(json::array({point(3, "Scheduled Checkpoint", 7, MARCH_2_13_07_12),
                            point(12, "Quorvane Driver Update", "MODIFY_SETTINGS", MARCH_2_13_07_12),
                            point(5, "Old", 14, "20250101000000.000000-000")}));
    RestorePointSettings tab(&store);
    QSignalSpy busy(&tab, &RestorePointSettings::busy_changed);
    EXPECT_EQ(tab.table->rowCount(), 0) << "nothing is listed before the tab is shown";
    EXPECT_TRUE(tab.remove_btn->isEnabled() && tab.restore_btn->isEnabled());

    load(tab);
    const std::vector<std::vector<QString>> expected{
        {"02 March 2025, 02:07 PM", "Quorvane Driver Update", "Modify Settings"},
        {"01 January 2025, 01:00 AM", "Old", "14"},
        {"02 March 2025, 02:07 PM", "Automatic Restore Point", "System"}};
    EXPECT_EQ(cells(tab), expected);
    // The sequence number travels in the user role of the description's item, so a row can be
    // matched to its point although the table does not show the number.
    EXPECT_EQ(tab.table->item(0, 1)->data(Qt::UserRole).toLongLong(), 12);
    // A listing that the tab did not mark busy sends nothing: another page's overlay stays.
    EXPECT_EQ(busy.count(), 0);

    select_row(tab, 1);
    EXPECT_TRUE(tab.remove_btn->isEnabled() && tab.restore_btn->isEnabled());
    EXPECT_EQ(tab.remove_btn->styleSheet(), styles::remove_btn_style());
    // Clearing the selection has to change both the enabled state and the style sheet, since the
    // disabled look is a style of its own.
    tab.table->clearSelection();
    EXPECT_FALSE(tab.remove_btn->isEnabled() || tab.restore_btn->isEnabled());
    EXPECT_EQ(tab.restore_btn->styleSheet(), styles::disabled_restore_btn_style());
}

TEST_F(RestoreTab, NoPointsAndAFailedListingShowTheEmptyStateUntilPointsCome) {
    RestorePointSettings tab(&store);
    for (const bool fail : {false, true}) {
        SCOPED_TRACE(fail);
        // The failing round keeps this point on the machine, so the empty state there can only
        // come from the failure. The other round replaces it with an empty list.
        set_points(json::array({point(1, "Fine", 12, MARCH_2_13_07_12)}));
        if (fail) sim.set_knob("wmi_restore_points", {{"mode", "fail"}});
        else
            set_points(json::array());
        load(tab);
        ASSERT_EQ(tab.table->rowCount(), 1);
        EXPECT_EQ(tab.table->item(0, 0)->text(), "No restore points found in this system");
        EXPECT_EQ(tab.table->columnSpan(0, 0), 3);
        EXPECT_EQ(tab.table->item(0, 0)->textAlignment(), static_cast<int>(Qt::AlignCenter));
        // The message occupies a real row that can be selected, but there is no point behind it to
        // remove or restore.
        select_row(tab, 0);
        EXPECT_FALSE(tab.remove_btn->isEnabled() || tab.restore_btn->isEnabled());
        EXPECT_EQ(tab.remove_btn->styleSheet(), styles::disabled_remove_btn_style());
        // An empty machine is a normal answer and logs nothing. The failed listing adds one event,
        // so the count goes from 0 to 1 over the two rounds.
        EXPECT_EQ(events().size(), fail ? 1u : 0u);
    }
    EXPECT_EQ(std::get<2>(events().back()), "Restore Point Loader");

    sim.set_knob("wmi_restore_points", json::object());
    set_points(json::array({point(2, "First", 12, MARCH_2_13_07_12), point(1, "Second", 12, MARCH_2_13_07_12)}));
    load(tab);
    ASSERT_EQ(tab.table->rowCount(), 2);
    // The message had stretched its first cell over three columns. If that span stayed, the first
    // point's description and type would be covered.
    EXPECT_EQ(tab.table->columnSpan(0, 0), 1);
    EXPECT_EQ(cells(tab)[0], (std::vector<QString>{"02 March 2025, 02:07 PM", "First", "Modify Settings"}));
    // The empty state's row was still selected: the listing under it is usable at once.
    EXPECT_TRUE(tab.remove_btn->isEnabled() && tab.restore_btn->isEnabled());
    EXPECT_EQ(tab.restore_btn->styleSheet(), styles::restore_btn_style());
    select_row(tab, 1);
    EXPECT_EQ(tab.remove_btn->styleSheet(), styles::remove_btn_style());
}

TEST_F(RestoreTab, RemovalShowsEachOutcomeAndKeepsTheOverlayUntilTheNewList) {
    set_points(json::array({point(8, "Remove me", 12, MARCH_2_13_07_12), point(7, "Keep", 12, MARCH_2_13_07_12)}));
    RestorePointSettings tab(&store);
    load(tab);
    std::vector<std::pair<bool, int>> busy;  // each signal with the rows shown at that moment
    QObject::connect(&tab, &RestorePointSettings::busy_changed,
                     [&](bool on) { busy.emplace_back(on, tab.table->rowCount()); });

    // Cancel: nothing happens.
    select_row(tab, 0);
    boxes.next_confirm(false);
    tab.remove_btn->click();
    EXPECT_TRUE(busy.empty());
    EXPECT_EQ(points().size(), 2u);

    // Each knob makes the removal fail in one way. Exit codes 5 and 1150 have texts of their own,
    // 13 shows the general form with its number, and a missing library is reported without any
    // code.
    const std::vector<std::pair<json, QString>> failures{
        {{{"mode", "fail"}, {"exit_code", 5}}, "Access Denied: Please run as Administrator."},
        {{{"mode", "fail"}, {"exit_code", 1150}}, "System Restore is disabled or service is not responding."},
        {{{"mode", "fail"}, {"exit_code", 13}}, "Windows Error: 13"},
        {{{"mode", "no_library"}},
         "System Restore components (srclient.dll) are missing from this Windows installation."}};
    for (const auto& [knob, text] : failures) {
        sim.set_knob("remove_restore_point", knob);
        busy.clear();
        tab.remove_btn->click();
        // The first round sees three boxes, because the cancelled question is still recorded, and
        // later rounds see two. Hence the lower bound together with the check of the last box's
        // kind.
        ASSERT_TRUE(wait_until([&] { return boxes.seen.size() >= 2 && boxes.seen.back().kind == "error"; }));
        EXPECT_EQ(boxes.seen.back().title, "Error");
        EXPECT_EQ(boxes.seen.back().message, "Failed to remove: " + text);
        // A failed removal switches the overlay on and off again with both rows still listed.
        EXPECT_EQ(busy, (std::vector<std::pair<bool, int>>{{true, 2}, {false, 2}}));
        EXPECT_EQ(tab.table->rowCount(), 2);
        // Without this the next round's wait would be satisfied at once by the old error box.
        boxes.seen.clear();
    }
    EXPECT_EQ(boxes.seen.size(), 0u);

    sim.set_knob("remove_restore_point", json::object());
    busy.clear();
    tab.remove_btn->click();
    ASSERT_TRUE(wait_until([&] { return busy.size() == 2; }, 30000));
    // The row counts carry the order of events: 2 rows when the overlay comes on, and already 1
    // when it goes off. An overlay lifted before the new list was shown would give {false, 2}.
    EXPECT_EQ(busy, (std::vector<std::pair<bool, int>>{{true, 2}, {false, 1}})) << "false only once the new list shows";
    ASSERT_EQ(points().size(), 1u);
    EXPECT_EQ(points()[0]["sequence_number"], 7);
    EXPECT_EQ(cells(tab)[0][1], "Keep");
    ASSERT_TRUE(wait_until([&] { return !boxes.seen.empty() && boxes.seen.back().kind == "success"; }));
    EXPECT_EQ(boxes.seen[0].message, "Are you sure you want to permanently delete: 'Remove me'?");
    EXPECT_EQ(boxes.seen.back().title, "Success");
    EXPECT_EQ(boxes.seen.back().message, "Restore point removed successfully.");
}

TEST_F(RestoreTab, RestoreStartsTheWizardAndAFailedStartIsAnError) {
    set_points(json::array({point(3, "Scheduled Checkpoint", 7, MARCH_2_13_07_12)}));
    RestorePointSettings tab(&store);
    load(tab);
    QSignalSpy busy(&tab, &RestorePointSettings::busy_changed);
    // Counts the wizard launches the simulator has recorded so far. The comparison adds 1 for a
    // match and 0 for any other command.
    auto wizard_starts = [&] {
        int n = 0;
        for (const auto& call : sim.invocations()) n += call["command"] == "restore_wizard";
        return n;
    };

    tab.restore_btn->click();
    EXPECT_EQ(busy.count(), 0) << "no current row: nothing";
    select_row(tab, 0);
    boxes.next_confirm(false);
    tab.restore_btn->click();
    EXPECT_EQ(busy.count(), 0);
    EXPECT_EQ(wizard_starts(), 0);

    tab.restore_btn->click();
    // The record grows through the whole test: the cancelled question is box 0, the accepted one
    // box 1 and the success box 2. The failed start below adds a question and an error, which
    // makes five.
    ASSERT_TRUE(wait_until([&] { return boxes.seen.size() == 3; }));
    EXPECT_EQ(boxes.seen[1].title, "System Restore");
    EXPECT_EQ(boxes.seen[1].message,
              "You are about to start a system restore to: 'Automatic Restore Point'.\n\n"
              "This will open the Windows Restore wizard. Continue?");
    EXPECT_EQ(boxes.seen[2].kind, "success");
    EXPECT_EQ(boxes.seen[2].title, "Wizard Opened");
    EXPECT_EQ(wizard_starts(), 1);
    const auto calls = sim.invocations();
    EXPECT_EQ(calls.back()["args"], json::array({"Start-Process rstrui.exe"}));
    EXPECT_EQ(busy.count(), 2);

    sim.set_knob("restore_wizard",
                 {{"mode", "fail"}, {"message", "Start-Process : The system cannot find the file specified."}});
    tab.restore_btn->click();
    ASSERT_TRUE(wait_until([&] { return boxes.seen.size() == 5; }));
    EXPECT_EQ(boxes.seen[4].kind, "error");
    EXPECT_EQ(boxes.seen[4].title, "Restore Error");
    EXPECT_EQ(boxes.seen[4].message,
              "Failed to launch restore: the command ended with exit code 1: Start-Process : "
              "The system cannot find the file specified.");
    // Each accepted attempt sends busy on and off, so two attempts make four signals. The last
    // must be false, or the overlay would stay after the error.
    EXPECT_EQ(busy.count(), 4);
    EXPECT_FALSE(busy.last()[0].toBool());
}

// A listing held back until the test lets it go.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    // Atomic because the test thread polls it without taking the mutex.
    std::atomic<int> waiting{0};
    void pass() {
        std::unique_lock lock(m);
        ++waiting;
        // The predicate makes an early release count: if open is already true the caller goes
        // straight through, and a spurious wakeup goes back to waiting.
        cv.wait(lock, [&] { return open; });
    }
    void release() {
        {
            // The flag changes under the mutex so that a caller between its check and its sleep
            // cannot miss the notification.
            std::lock_guard lock(m);
            open = true;
        }
        cv.notify_all();
    }
};

TEST_F(RestoreTab, OverlappingLoadsShowOnlyTheNewestListAndAreWaitedFor) {
    set_points(json::array({point(1, "Old list", 12, MARCH_2_13_07_12)}));
    auto tab = std::make_unique<RestorePointSettings>(&store);
    QSignalSpy busy(tab.get(), &RestorePointSettings::busy_changed);
    Gate gate;
    std::atomic<bool> first{true};
    tab->query = [&] {
        // The machine is asked before the gate, so the held load already carries "Old list" when
        // the points change underneath it.
        auto answer = platform::query_system_restore_points();
        // The exchange lets exactly one call see true, even with two load threads here at once.
        // The second load passes without stopping.
        if (first.exchange(false)) gate.pass();
        return answer;
    };
    tab->start_loading();
    ASSERT_TRUE(wait_until([&] { return gate.waiting == 1; }, 30000));
    set_points(json::array({point(2, "New list", 12, MARCH_2_13_07_12)}));
    tab->start_loading();
    // One load left means that the second has finished while the first still waits at the gate.
    ASSERT_TRUE(wait_until([&] { return tab->running_loads() == 1; }, 30000));
    QApplication::sendPostedEvents();
    EXPECT_EQ(cells(*tab)[0][1], "New list");

    gate.release();
    ASSERT_TRUE(wait_until([&] { return tab->running_loads() == 0; }, 30000));
    QApplication::sendPostedEvents();
    ASSERT_EQ(tab->table->rowCount(), 1);
    EXPECT_EQ(cells(*tab)[0][1], "New list") << "the older list came last and is not shown";
    EXPECT_EQ(busy.count(), 0);

    // A tab that goes while a load still runs waits for it.
    Gate held;
    first = true;
    tab->query = [&] {
        if (first.exchange(false)) held.pass();
        return platform::query_system_restore_points();
    };
    tab->start_loading();
    ASSERT_TRUE(wait_until([&] { return held.waiting == 1; }, 30000));
    // The release comes from another thread because the reset blocks this one until the load ends.
    // Called after the reset on this thread, it would never be reached.
    std::thread releaser([&] { held.release(); });
    tab.reset();
    releaser.join();
    // Checked without any waiting, as the tab's destructor must already have seen its thread end.
    EXPECT_EQ(running_worker_threads(), 0);
}

}  // namespace
}  // namespace quorvane
