// The Scan page on real parts: winsim answers the inventory, the reference
// backend the update check over HTTPS, and the rows land in a real encrypted store.
#include "pages/scan_page.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QEventLoop>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "base/text.h"
#include "core/global_signals.h"
#include "core/worker.h"
#include "pages/driver_item.h"
#include "pages/outdated_drivers_view.h"
#include "pages/scan_fixture.h"

namespace quorvane {
namespace {

using nlohmann::json;
using test::ScanMachine;
using test::wait_until;
using View = ScanPage::View;

// What one scan left in the store and on the page.
struct Seen {
    // One entry is added for each view_changed received while a heading exists, so the same text
    // can appear several times in a row.
    std::vector<QString> headings;
    std::vector<QVariantMap> boxes;
};

// Follows the headings the page shows at each change of state, and the error boxes the program raises.
struct Watch {
    Seen seen;
    // Receiver of both connections below. Qt drops them when this object is destroyed, so neither
    // lambda can write into a Watch that has gone out of scope.
    QObject context;
    explicit Watch(ScanPage& page) {
        QObject::connect(&global_signals(), &GlobalSignals::show_error, &context,
                         [this](const QVariantMap& box) { seen.boxes.push_back(box); });
        QObject::connect(&page, &ScanPage::view_changed, &context, [this, &page] {
            if (page.scan_heading()) seen.headings.push_back(page.scan_heading()->text());
        });
    }
    bool saw(const QString& heading) const {
        return std::find(seen.headings.begin(), seen.headings.end(), heading) != seen.headings.end();
    }
};

OutdatedDriversView* results_of(ScanPage& page) { return page.findChild<OutdatedDriversView*>(); }

std::vector<Row> system_events(Database& store) {
    return store.fetch_pending_logs({"log_level", "error_message", "context"}, TABLE_SYSTEM_LOGS);
}

TEST(ScanPageEndToEnd, SampleMachineRowsFollowTheCatalogueOutdatedFirst) {
    ScanMachine machine;
    ASSERT_TRUE(machine.enrolled);
    auto page = machine.page();
    Watch watch(*page);
    // The scan has to be caught while it runs: the status text checked next is replaced once it
    // completes, and settling straight away would skip past it.
    ASSERT_TRUE(wait_until([&] { return page->view() == View::Scanning; }));
    EXPECT_EQ(machine.status_text(), "Scanning Drivers...");
    ASSERT_TRUE(ScanMachine::settles(*page));
    ASSERT_EQ(page->view(), View::Results);
    EXPECT_TRUE(watch.saw("Scan Complete  \u2713"));
    EXPECT_EQ(machine.status_text(), "Scan Complete.");
    EXPECT_EQ(machine.status_state(), "success");

    const auto latest = machine.store->get_latest_scan();
    ASSERT_TRUE(latest);
    // The page, the store and the process-wide state each hold the id of the current scan, and all
    // three have to agree after a scan.
    EXPECT_EQ(page->current_scan_id, latest->scan_id);
    EXPECT_EQ(AppState::CURRENT_SCAN_ID.load(), latest->scan_id);

    // The expected join, from the scan's own payload and the updates the backend stored with it.
    std::map<std::string, json> offered;
    // Keys are upper-cased here and at both lookups below, so ids that differ only in case still
    // meet. If two updates carried one id, the later would replace the earlier in this map.
    for (const auto& u : latest->scan_response) offered[upper(u["device_id"].get<std::string>())] = u;
    const json& scanned = latest->scan_payload["drivers"];
    const auto rows = machine.store->get_drivers_for_view(latest->scan_id);
    ASSERT_EQ(rows.size(), scanned.size());
    ASSERT_FALSE(offered.empty());
    int outdated = 0;
    for (const auto& row : rows) {
        EXPECT_EQ(row["last_scan_id"], latest->scan_id);
        const auto hit = offered.find(upper(row["device_id"].get<std::string>()));
        const bool is_outdated = hit != offered.end();
        outdated += is_outdated;
        EXPECT_EQ(row["update_status"], is_outdated ? "outdated" : "upto_date") << row["device_id"];
        if (is_outdated) {
            EXPECT_EQ(row["latest_version"], hit->second["latest_version"]);
        }
    }
    // The reverse check of the loop above: an offered update whose device has no row would leave
    // the map larger than the number of matches.
    EXPECT_EQ(outdated, static_cast<int>(offered.size()));

    OutdatedDriversView* list = results_of(*page);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rows().size(), rows.size());
    for (std::size_t i = 0; i < list->rows().size(); ++i) {
        DriverItem* item = list->rows()[i];
        // With 3 outdated rows, indexes 0, 1 and 2 must be outdated and index 3 onwards must not,
        // so order and number are tested together.
        EXPECT_EQ(item->is_outdated, static_cast<int>(i) < outdated) << "outdated rows come first";
        const auto hit = offered.find(upper(item->driver_data["device_id"].get<std::string>()));
        // A missing "is_whql" counts as false, and so does a device without an update; the badge
        // is then expected to be absent.
        const bool whql = hit != offered.end() && hit->second.value("is_whql", false);
        EXPECT_EQ(item->whql_badge() != nullptr, item->is_outdated && whql) << item->driver_data["device_name"];
        EXPECT_EQ(item->update_button() != nullptr, item->is_outdated);
    }
    const std::vector<DriverItem*> items = list->rows();
    EXPECT_EQ(
        std::count_if(items.begin(), items.end(), [](const DriverItem* item) { return item->checkbox->isEnabled(); }),
        outdated)
        << "every outdated row takes part in the selection";
    ASSERT_NE(list->update_all_button(), nullptr);
    EXPECT_TRUE(watch.seen.boxes.empty());
}

TEST(ScanPageEndToEnd, AStoredScanIsShownWithoutScanningAndScanAgainScans) {
    ScanMachine machine;
    {
        // The inner scope destroys the first page before the second is made, so what the second
        // one shows can come only from the store.
        auto first = machine.page();
        ASSERT_TRUE(ScanMachine::settles(*first));
    }
    const auto first_id = machine.store->get_latest_scan_id();
    // A known text is put in place of the first scan's message. Without it, a second page that
    // wrote "Scan Complete." again would go unnoticed.
    machine.ribbon.set_status("Ready", "normal");
    auto page = machine.page();
    ASSERT_TRUE(ScanMachine::settles(*page));
    EXPECT_EQ(page->current_scan_id, first_id);
    EXPECT_EQ(machine.status_text(), "Ready") << "opening a stored scan leaves the status line alone";
    EXPECT_EQ(machine.store->get_latest_scan_id(), first_id) << "no scan ran";

    results_of(*page)->rescan_button()->click();
    // Read straight after the click with no waiting, so the button has to switch the view before
    // its handler returns.
    EXPECT_EQ(page->view(), View::Scanning);
    ASSERT_TRUE(wait_until([&] { return page->view() == View::Results; }, 60000));
    EXPECT_GT(*machine.store->get_latest_scan_id(), *first_id);
    EXPECT_EQ(page->current_scan_id, machine.store->get_latest_scan_id());
}

// Each fault ends the scan in its own way; none of them may look like success.
TEST(ScanPageFaults, EveryFaultEndsAsTheUserShouldSeeIt) {
    struct Case {
        const char* name;
        bool stored_before;  // a successful scan runs first
        // Called after the optional good scan and before the page under test is made, so the fault
        // hits only the second scan.
        std::function<void(ScanMachine&)> arm;
        View view;
        const char* heading_seen;
        bool box;
    } cases[] = {
        {"rate limit on the update check", true,
         [](ScanMachine& m) {
             m.backend.arm_fault({{"path", "/api/client/drivers/check-updates"}, {"status", 429}});
         },
         View::Results, "Scan Halted", true},
        {"garbage from the inventory", false,
         [](ScanMachine& m) {
             m.sim.set_knob("signed_drivers", {{"mode", "garbage"}});
         },
         View::Failure, "Scan Failed", true},
        {"the store refuses the driver rows", true,
         [](ScanMachine& m) {
             // The trigger aborts each insert into system_drivers, so the scan gets as far as
             // storing its rows and fails there. It is created after the good scan, whose rows are
             // therefore already in the table.
             m.store->cursor().execute(
                 "CREATE TRIGGER refuse_rows BEFORE INSERT ON system_drivers BEGIN SELECT RAISE(ABORT, 'disk full'); END");
         },
         View::Results, "Scan Failed", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScanMachine machine;
        // Stays empty for the case without an earlier scan. That case expects the Failure view, so
        // the dereference in the Results branch below is reached only with a value.
        std::optional<std::int64_t> good_scan;
        if (c.stored_before) {
            auto first = machine.page();
            ASSERT_TRUE(ScanMachine::settles(*first));
            good_scan = first->current_scan_id;
        }
        c.arm(machine);
        // A plain page() would show the stored scan, as the test above checks; passing true gets a
        // new scan even when one is stored.
        auto page = machine.page(true);
        Watch watch(*page);
        ASSERT_TRUE(ScanMachine::settles(*page));
        EXPECT_EQ(page->view(), c.view);
        EXPECT_TRUE(watch.saw(c.heading_seen));
        EXPECT_FALSE(watch.saw("Scan Complete  \u2713"));
        EXPECT_EQ(machine.status_state(), "error") << machine.status_text().toStdString();
        EXPECT_EQ(!watch.seen.boxes.empty(), c.box);
        if (c.view == View::Results) {
            EXPECT_EQ(page->current_scan_id, good_scan) << "the previous results, not a broken scan's";
            EXPECT_EQ(AppState::CURRENT_SCAN_ID.load(), *good_scan);
            ASSERT_NE(results_of(*page), nullptr);
            EXPECT_FALSE(results_of(*page)->rows().empty());
        }
    }
}

TEST(ScanPageFaults, AnUnreadableReleaseDateEmptiesThatRowOnly) {
    // Declared before the machine so that it is destroyed after it: the backend's catalogue lives
    // in this folder for as long as the machine exists.
    test::TempDir dir;
    ScanMachine machine(test::changed_catalogue(dir / "catalogue",
                                                [](json& doc) { doc["drivers"][0]["release_date"] = "15/03/2024"; }));
    auto page = machine.page();
    ASSERT_TRUE(ScanMachine::settles(*page));
    ASSERT_EQ(page->view(), View::Results);
    int empty_dates = 0, outdated = 0;
    for (const auto& row : machine.store->get_drivers_for_view(*page->current_scan_id)) {
        // Rows that are up to date are skipped, so a blank date on one of them cannot be mistaken
        // for the effect of the bad entry.
        if (row["update_status"] != "outdated") continue;
        ++outdated;
        empty_dates += row["update_date"] == "";
    }
    // At least two outdated rows are needed for the next check to mean anything; with a single
    // one, "that row only" would hold trivially.
    EXPECT_GT(outdated, 1);
    EXPECT_EQ(empty_dates, 1);
    int warnings = 0;
    // A warning counts only if it quotes the unreadable date itself, so unrelated warnings from
    // the same scan do not disturb the total.
    for (const auto& event : system_events(*machine.store))
        warnings += sql_text(event["log_level"]) == "WARNING" &&
                    sql_text(event["error_message"]).value_or("").find("15/03/2024") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

TEST(ScanPageFaults, TwoDevicesWithOneIdKeepTheOutdatedRow) {
    ScanMachine machine;
    json sample = machine.sim.machine();
    // The first device has an update in the catalogue; a second device under the very same id follows it.
    json twin = sample["devices"][0];
    // Only the name changes. The id stays the same, so both devices compete for one stored row,
    // and the twin comes last in the list.
    twin["device_name"] = "Zz later twin";
    sample["devices"].push_back(twin);
    machine.sim.set_machine(sample);
    auto page = machine.page();
    ASSERT_TRUE(ScanMachine::settles(*page));
    const auto row = machine.store->get_driver(twin["device_id"].get<std::string>());
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)["update_status"], "outdated");
}

TEST(ScanPageEasing, NeverFallsClimbsByTheStepAndShowsTheWholePart) {
    // With a step of 0.3: 0 towards 100 gives 0.3; 34.8 would reach 35.1 and is held at the target
    // 34.9; 50 stays put when the target drops to 40; 99.9 stops at 100; and 10 at its target does
    // not move.
    struct Case {
        double display, target, next;
    } cases[] = {{0, 100, 0.3}, {34.8, 34.9, 34.9}, {50, 40, 50}, {99.9, 100, 100}, {10, 10, 10}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ScanPage::eased(c.display, c.target, 0.3), c.next) << c.display;

    ScanMachine machine;
    // The slow inventory keeps the real scan waiting for 1.5 seconds, which leaves the test room
    // to feed the page its own reports.
    machine.sim.set_knob("signed_drivers", {{"delay_ms", 1500}});
    auto page = machine.page(true);
    ASSERT_TRUE(wait_until([&] { return page->view() == View::Scanning; }));
    page->timing.step = 0.3;
    // The ticks are called by hand, so the ring climbs without waiting for a timer. The loop below
    // ends because the target of 35 lies above 34.9; a report under that value would keep it
    // spinning.
    page->_update_scan_status("Scanning...", "Identifying hardware drivers...", 35);
    while (page->display_value() < 34.9) page->tick_progress();
    page->_update_scan_status("Scanning...", "x", 20);  // a lower report only holds the ring
    page->tick_progress();
    EXPECT_GE(page->display_value(), 34.9);
    // The ring takes the whole part, so a display value of 34.9 must read 34 and not be rounded up
    // to 35.
    EXPECT_EQ(page->progress_ring()->value(), std::floor(page->display_value()));
    page->_update_scan_status("Scan Complete", "path only", 40);
    EXPECT_EQ(page->scan_heading()->text(), "Scanning...") << "that heading is not taken";
    EXPECT_EQ(page->scan_path()->text(), "path only");
}

TEST(ScanPageLifetime, GoingDuringAScanStopsItAndDropsItsReports) {
    ScanMachine machine;
    machine.sim.set_knob("signed_drivers", {{"delay_ms", 1500}});
    auto page = machine.page(true);
    ASSERT_TRUE(wait_until([&] { return page->scan_running(); }));
    page.reset();
    // Checked directly after the reset, with no waiting, so destroying the page must itself wait
    // until the worker thread has ended.
    EXPECT_EQ(running_worker_threads(), 0);
    test::pump_for(100);  // reports still queued for the gone page go nowhere
    EXPECT_FALSE(machine.store->get_latest_scan_id()) << "a stopped scan stores nothing";
}

// A card or notice runs its own event loop, in which the list, the row or the
// whole page can go; what runs after it must not touch them.
TEST(ScanPageLifetime, ANestedLoopFromARowCannotLeaveItsCallerOnDeletedWidgets) {
    ScanMachine machine;
    std::vector<json> updates_asked;
    // The hook stands in for a real update and keeps a copy of the row's record, or a null json
    // when no row is given. It refers to a local vector, so it has to be cleared before this test
    // returns.
    ScanPage::set_update_hook([&](ScanPage&, const json* row) { updates_asked.push_back(row ? *row : json()); });
    struct Case {
        const char* name;
        bool delete_page;
    } cases[] = {{"the list is replaced meanwhile", false}, {"the page goes meanwhile", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        updates_asked.clear();
        auto page = machine.page();
        ASSERT_TRUE(ScanMachine::settles(*page));
        OutdatedDriversView* list = results_of(*page);
        ASSERT_NE(list, nullptr);
        DriverItem* row = list->rows().front();
        ASSERT_TRUE(row->is_outdated);
        // Copied before the click, because the row and its driver_data are gone by the time the
        // record is compared.
        const json record = row->driver_data;
        // QPointer turns null when the widget is deleted, which lets the test ask about the row
        // afterwards without touching freed memory.
        QPointer<DriverItem> row_alive = row;
        DriverItem::set_detail_opener({nullptr, [&](QWidget*) {
                                           QEventLoop nested;
                                           if (c.delete_page) page.reset();
                                           else
                                               page->start_scan();
                                           // The loop runs for 50 ms so that queued work, deferred
                                           // deletions included, happens before the click handler
                                           // resumes. Returning true then counts as the user
                                           // accepting, which is the path that would go on to use
                                           // the row.
                                           QTimer::singleShot(50, &nested, &QEventLoop::quit);
                                           nested.exec();
                                           return true;
                                       }});
        row->update_button()->click();
        EXPECT_FALSE(row_alive) << "the row really went during the loop";
        // With the page gone there is nobody left to run the update, so no request may arrive.
        // With only the list replaced, the request must still go out once, carrying the record of
        // the deleted row.
        if (c.delete_page) {
            EXPECT_TRUE(updates_asked.empty());
        } else {
            ASSERT_EQ(updates_asked.size(), 1u);
            EXPECT_EQ(updates_asked[0], record);
        }
    }
    DriverItem::set_detail_opener({});
    ScanPage::set_update_hook({});
}

// A top-level window that records what its pages ask of it.
class RecordingWindow : public QWidget, public Navigator {
public:
    // Kept in order, so comparing the whole vector shows both which page was asked for and that it
    // was asked for once.
    std::vector<int> switches;
    void switch_page(int index) override { switches.push_back(index); }
    void open_check_updates() override {}
    void toggle_right_sidebar() override {}
    bool right_sidebar_open() const override { return false; }
    void show_scan_view() override {}
    QStackedWidget* page_stack() const override { return nullptr; }
};

TEST(ScanPageFailureView, TryAgainScansAndGoBackAsksForTheOverview) {
    ScanMachine machine;
    machine.sim.set_knob("signed_drivers", {{"mode", "fail"}});
    // The window must be declared before the page. The layout makes the page its child, so the
    // page's own pointer has to delete it first; in the opposite order the window would delete the
    // page and the pointer would delete it again.
    RecordingWindow window;
    auto* layout = new QVBoxLayout(&window);
    auto page = machine.page();
    layout->addWidget(page.get());
    window.show();
    ASSERT_TRUE(ScanMachine::settles(*page));
    ASSERT_EQ(page->view(), View::Failure);
    EXPECT_EQ(machine.status_text(), "Scan failed. Please try again.");
    page->findChild<QPushButton*>("OverviewButton")->click();
    EXPECT_EQ(window.switches, std::vector<int>{AppPages::OVERVIEW});
    EXPECT_EQ(page->view(), View::Failure) << "the page keeps its failure view";
    auto* retry = page->findChild<QPushButton*>("TryAgainButton");
    ASSERT_NE(retry, nullptr);
    // An empty object replaces the failing mode, so the retry meets a working inventory and can
    // reach the results.
    machine.sim.set_knob("signed_drivers", json::object());
    retry->click();
    EXPECT_EQ(page->view(), View::Scanning);
    // The ring has to start again from zero, not from where the failed scan left it, because the
    // easing never moves it down.
    EXPECT_EQ(page->display_value(), 0.0);
    ASSERT_TRUE(wait_until([&] { return page->view() == View::Results; }, 60000));
}

}  // namespace
}  // namespace quorvane
