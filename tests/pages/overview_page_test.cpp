/*
 * Checks the Overview page against a real store, a status ribbon and hand-made hardware reports.
 * Building a page leaves its first refresh to the event loop, so tests of stored values wait for
 * the status text or animation before they compare anything. Later refreshes come from showing the
 * page or from refresh_data and are checked at once. The hardware tests use neither store nor
 * ribbon and pass a report straight to update_system_info_display. The fixture's store and ribbon
 * outlive the pages, which are local to each test.
 */
#include "pages/overview_page.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QLayout>
#include <QMovie>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "app/window_fixture.h"
#include "base/dates.h"
#include "pages/page_store.h"
#include "ui/bottom_ribbon.h"
#include "ui/circular_scan_button.h"

namespace quorvane {
namespace {

using nlohmann::json;
using test::wait_until;

// Gives the full value, even where the label draws it shortened.
QString value_of(QFrame* row) { return OverviewPage::row_value(row)->text(); }
QString tip_of(QFrame* row) { return OverviewPage::row_value(row)->toolTip(); }

// The order is a contract with the hardware cases below, whose expected values are compared by
// index.
std::vector<QFrame*> rows(const OverviewPage& page) {
    return {page.sys_row, page.proc_row, page.gfx_row, page.ram_row, page.storage_row, page.mb_row};
}

// A report as get_full_report gives it, with the sections a test changes.
json report(json changes = json::object()) {
    json r = {{"Host", json::object()},
              {"OS_Information", {{"edition", "Windows 11 Pro"}, {"arch", "64-bit"}}},
              {"Processor", {{"name", "Some CPU @ 3.00GHz"}}},
              {"RAM", {{"total_gb", 15.92}, {"type", "DDR4"}}},
              {"Disks", json::array({{{"device", "C:\\"}, {"disk_type", "SSD"}, {"total_gb", 476.35}}})},
              {"Motherboard", {{"manufacturer", "Some Board Maker Inc."}, {"product", "B550"}}},
              {"GPU", json::array({{{"name", "Graphics One"}}, {{"name", "Graphics Two"}}})},
              {"System", json::object()}};
    // A changed section replaces the whole default one and is not merged into it, so an empty RAM
    // object really has no size or type. A case written with {} arrives as null, which update()
    // would reject with an exception, hence the check.
    if (changes.is_object()) r.update(changes);
    return r;
}

class OverviewPageTest : public ::testing::Test {
protected:
    // Showing the page is itself a trigger for a refresh, so tests that need the untouched initial
    // state build the page directly instead.
    std::unique_ptr<OverviewPage> shown_page() {
        auto page = std::make_unique<OverviewPage>(data.store.get(), &ribbon);
        page->resize(960, 458);
        page->show();
        return page;
    }
    std::int64_t add_scan() { return data.store->insert_scan("{}", "success", "{}"); }
    // Reads the warnings back from the store's own log table as "message | context". A null column
    // becomes an empty text.
    std::vector<std::string> warning_rows() {
        std::vector<std::string> out;
        for (const auto& row : data.store->connection().query(
                 "SELECT error_message, context FROM system_logs WHERE log_level = 'WARNING'"))
            out.push_back(sql_text(row[0]).value_or("") + " | " + sql_text(row[1]).value_or(""));
        return out;
    }

    // The application has to exist before the ribbon and its status label are built, so it is
    // declared first.
    QApplication& app = test::qt_app();
    test::PageStore data;
    BottomRibbon ribbon;
};

// Nothing here may run the event loop before the checks, or the pending first refresh would
// overwrite the initial values. The empty status text is what other tests use to tell that this
// refresh is still to come.
TEST_F(OverviewPageTest, BeforeItsFirstRefreshThePageHoldsItsInitialStates) {
    OverviewPage page(data.store.get(), &ribbon);
    EXPECT_EQ(page.objectName(), "OverviewRoot");
    EXPECT_EQ(page.last_scan_date->text(), "N/A");
    EXPECT_EQ(page.next_scan_date->text(), "N/A");
    EXPECT_EQ(page.uptodate_count_lbl->text(), "0");
    EXPECT_EQ(page.old_count_lbl->text(), "0");
    EXPECT_TRUE(page.status_text_label->text().isEmpty());
    EXPECT_EQ(page.status_icon_widget->movie(), nullptr);
    EXPECT_EQ(page.scan_btn->size(), QSize(114, 114));
    for (QFrame* row : rows(page)) {
        EXPECT_EQ(value_of(row), "Loading...");
        EXPECT_EQ(tip_of(row), "Loading...");
    }
    // The operating system's title keeps its trailing blank.
    EXPECT_EQ(qobject_cast<QLabel*>(page.sys_row->layout()->itemAt(1)->layout()->itemAt(0)->widget())->text(),
              "OPERATING SYSTEM ");

    QSignalSpy clicks(&page, &Page::scan_clicked);
    QTest::mouseClick(page.scan_btn, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(page.last_scan_date->text(), "N/A") << "a click changes nothing on the page";
}

TEST_F(OverviewPageTest, StatusStripCountsAndDatesFollowTheStore) {
    struct Case {
        const char* what;
        bool scanned;
        std::vector<std::string> drivers;
        QString text, colour, picture;
        int uptodate, outdated;
    };
    const std::vector<std::string> twelve(12, "upto_date");
    // Unknown rows count on neither side: the mixed case has four rows but shows 2 and 1. With
    // nothing but unknown rows both counts are 0, and the strip reads as if no scan had been made,
    // although the dates are still filled in.
    const Case cases[] = {
        {"no scan", false, {}, "No scan performed yet", "#f5c45c", "caution.gif", 0, 0},
        {"all up to date", true, twelve, "Your PC has up to date drivers", "#44A04D", "tick.gif", 12, 0},
        {"all outdated",
         true,
         {"outdated", "outdated", "outdated"},
         "Your PC has outdated drivers",
         "#f5c45c",
         "caution.gif",
         0,
         3},
        {"mixed",
         true,
         {"outdated", "upto_date", "upto_date", "unknown"},
         "Your PC has outdated drivers",
         "#f5c45c",
         "caution.gif",
         2,
         1},
        {"only unknown rows", true, {"unknown", "unknown"}, "No scan performed yet", "#f5c45c", "caution.gif", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::PageStore fresh;
        // Without a scan nothing is inserted at all, which differs from a scan that found no
        // drivers.
        if (c.scanned) fresh.add_drivers(fresh.store->insert_scan("{}", "success", "{}"), c.drivers);
        OverviewPage page(fresh.store.get(), &ribbon);
        // The page is never shown here, so this wait also proves that building it is enough to get
        // a first refresh.
        ASSERT_TRUE(wait_until([&] { return !page.status_text_label->text().isEmpty(); }));
        EXPECT_EQ(page.status_text_label->text(), c.text);
        EXPECT_TRUE(page.status_text_label->styleSheet().contains("color: " + c.colour, Qt::CaseInsensitive))
            << page.status_text_label->styleSheet().toStdString();
        ASSERT_NE(page.status_icon_widget->movie(), nullptr);
        EXPECT_TRUE(page.status_icon_widget->movie()->fileName().endsWith(c.picture));
        EXPECT_EQ(page.status_icon_widget->movie()->scaledSize(), QSize(75, 75));
        EXPECT_EQ(page.uptodate_count_lbl->text(), QString::number(c.uptodate));
        EXPECT_EQ(page.old_count_lbl->text(), QString::number(c.outdated));
        if (c.scanned) {
            // The expected dates are worked out from the stored scan date, so the result does not
            // depend on when the test runs. The scan must exist, as the result is dereferenced
            // unchecked.
            const std::string date = fresh.store->get_scan_data()->scan_date;
            EXPECT_EQ(page.last_scan_date->text().toStdString(), formatDateTime(date));
            EXPECT_EQ(page.next_scan_date->text().toStdString(), getNextDate(date));
            EXPECT_NE(page.last_scan_date->text(), "N/A");
        } else {
            EXPECT_EQ(page.last_scan_date->text(), "N/A");
            EXPECT_EQ(page.next_scan_date->text(), "N/A");
        }
    }
}

TEST_F(OverviewPageTest, EachShowSetsReadyAndRefreshesWithANewAnimation) {
    auto page = shown_page();
    ASSERT_TRUE(wait_until([&] { return page->status_movie() != nullptr; }));
    // The scan is added after the page was first filled, so its values can only appear through a
    // later refresh.
    data.add_drivers(add_scan(), {"upto_date"});
    // The second round repeats the same status. A page that changed its animation only when the
    // status changed would pass the first round and fail the second.
    for (int round = 0; round < 2; ++round) {
        // The old pointer is only compared later and never followed, since the animation behind it
        // may be gone by then.
        const QMovie* before = page->status_movie();
        // Leaves an error in the ribbon, so that "Ready" and the normal state can only come from
        // showing the page.
        ribbon.set_status("Scan failed. Please try again.", "error");
        page->hide();
        page->show();
        EXPECT_EQ(ribbon.status_value()->text(), "Ready");
        EXPECT_EQ(ribbon.status_value()->property("state").toString(), "normal");
        EXPECT_NE(page->status_movie(), before) << "every show restarts the animation";
        EXPECT_EQ(page->status_icon_widget->movie(), page->status_movie());
        EXPECT_EQ(page->status_text_label->text(), "Your PC has up to date drivers");
        EXPECT_EQ(page->uptodate_count_lbl->text(), "1");
    }
}

// Their frames cost a tenth of a processor: the animated pictures run only
// while the page can be seen.
TEST_F(OverviewPageTest, ThePicturesRunOnlyWhileThePageCanBeSeen) {
    QWidget window;
    auto* page = new OverviewPage(data.store.get(), &ribbon);
    (new QVBoxLayout(&window))->addWidget(page);
    using States = std::vector<QMovie::MovieState>;
    // Lists the engine picture first and the status picture second. A picture that is not there
    // counts as not running, so the comparison needs no null checks.
    const auto states = [&] {
        States out;
        for (const QMovie* movie : {page->engine_label->movie(), page->status_movie()})
            out.push_back(movie ? movie->state() : QMovie::NotRunning);
        return out;
    };
    // The status animation is created by the first refresh, even on a hidden page, and must exist
    // before its state says anything.
    ASSERT_TRUE(wait_until([&] { return page->status_movie() != nullptr; }));
    EXPECT_EQ(states(), States(2, QMovie::NotRunning)) << "built but never shown";

    window.resize(960, 458);
    window.show();
    EXPECT_EQ(states(), States(2, QMovie::Running));
    page->hide();  // another page shown in its place
    // Paused, not stopped: the pictures keep their frame and go on from it when the page returns.
    EXPECT_EQ(states(), States(2, QMovie::Paused));
    page->show();
    EXPECT_EQ(states(), States(2, QMovie::Running));
    // The page itself is not hidden here, only its window is minimised, so reacting to the page's
    // own hide() alone would leave the pictures running.
    window.showMinimized();
    EXPECT_EQ(states(), States(2, QMovie::Paused));
    window.showNormal();
    EXPECT_EQ(states(), States(2, QMovie::Running));
}

TEST_F(OverviewPageTest, AnUnreadableStoreLogsOneWarningAndKeepsWhatWasShown) {
    data.add_drivers(add_scan(), {"outdated", "upto_date"});
    auto page = shown_page();
    ASSERT_TRUE(wait_until([&] { return page->old_count_lbl->text() == "1"; }));
    ASSERT_NE(page->last_scan_date->text(), "N/A");

    // Renaming the driver table makes the driver queries fail, while the scan's own record stays
    // readable.
    data.store->connection().execute("ALTER TABLE system_drivers RENAME TO system_drivers_gone");
    page->refresh_data();
    const auto warnings = warning_rows();
    // One failed refresh gives one log entry, however many values it could not read.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("Failed to refresh dashboard data: ", 0), 0u) << warnings[0];
    EXPECT_TRUE(warnings[0].ends_with(" | Dashboard Refresh")) << warnings[0];
    // The two dates fall back to "N/A", while the counts and the status text keep their last good
    // values.
    EXPECT_EQ(page->last_scan_date->text(), "N/A");
    EXPECT_EQ(page->next_scan_date->text(), "N/A");
    EXPECT_EQ(page->old_count_lbl->text(), "1");
    EXPECT_EQ(page->uptodate_count_lbl->text(), "1");
    EXPECT_EQ(page->status_text_label->text(), "Your PC has outdated drivers");

    // The next refresh tries again.
    data.store->connection().execute("ALTER TABLE system_drivers_gone RENAME TO system_drivers");
    page->refresh_data();
    EXPECT_NE(page->last_scan_date->text(), "N/A");
    // The total is still 1, so the successful refresh added no warning and the earlier one stayed
    // in the log.
    EXPECT_EQ(warning_rows().size(), 1u);
}

// The graphics row takes the first adapter only, and the board row joins the maker's first word to
// the product: "Some Board Maker Inc." and "B550" give "Some B550". Without either, the joining
// blank remains, as in " Unknown". The storage row names the first disk and counts the others, so
// three disks give "+ 2 more".
TEST_F(OverviewPageTest, HardwareValuesFromTheReport) {
    struct Case {
        const char* what;
        json changes;
        std::vector<QString> values;  // system, processor, graphics, memory, storage, board
        QString storage_tip;
    };
    // The third disk lacks both device and size, which the tooltip fills in as "Unknown" and "0
    // GB".
    const json three_disks = json::array({{{"device", "C:\\"}, {"disk_type", "SSD"}, {"total_gb", 476.35}},
                                          {{"device", "D:\\"}, {"disk_type", "HDD"}, {"total_gb", 931.5}},
                                          {{"disk_type", "External Drive"}}});
    const Case cases[] = {
        {"typical",
         {},
         {"Windows 11 Pro (64-bit)", "Some CPU @ 3.00GHz", "Graphics One", "15.92 GB DDR4 Memory", "C:\\ (476.35 GB)",
          "Some B550"},
         "C:\\ - SSD (476.35 GB)"},
        {"three disks, one without device or size",
         {{"Disks", three_disks}},
         {"Windows 11 Pro (64-bit)", "Some CPU @ 3.00GHz", "Graphics One", "15.92 GB DDR4 Memory",
          "C:\\ (476.35 GB) + 2 more", "Some B550"},
         "C:\\ - SSD (476.35 GB)\nD:\\ - HDD (931.5 GB)\nUnknown - External Drive (0 GB)"},
        {"no disk",
         {{"Disks", json::array()}},
         {"Windows 11 Pro (64-bit)", "Some CPU @ 3.00GHz", "Graphics One", "15.92 GB DDR4 Memory", "Unknown",
          "Some B550"},
         "No disks found"},
        {"failed graphics and board reads, whole memory size",
         {{"GPU", json::array({{{"error", "Failed to retrieve GPU data: x"}}})},
          {"Motherboard", {{"error", "Failed to retrieve motherboard data: y"}}},
          {"RAM", {{"total_gb", 16.0}, {"type", "DDR5"}}}},
         {"Windows 11 Pro (64-bit)", "Some CPU @ 3.00GHz", "Unknown", "16.0 GB DDR5 Memory", "C:\\ (476.35 GB)",
          " Unknown"},
         "C:\\ - SSD (476.35 GB)"},
        {"empty sections",
         {{"OS_Information", json::object()},
          {"Processor", json::object()},
          {"RAM", json::object()},
          {"GPU", json::array()},
          {"Motherboard", {{"manufacturer", ""}}}},
         {"Unknown ()", "Unknown", "Unknown", "0 GB  Memory", "C:\\ (476.35 GB)", " Unknown"},
         "C:\\ - SSD (476.35 GB)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Neither a store nor a ribbon is needed, because the event loop is not run and the report
        // is handed over directly.
        OverviewPage page(nullptr, nullptr);
        page.update_system_info_display(report(c.changes));
        const auto all = rows(page);
        for (std::size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(value_of(all[i]), c.values[i]) << i;
            // The storage row is the exception: its tooltip has one line per disk with the type,
            // so it is compared separately below.
            if (all[i] != page.storage_row) {
                EXPECT_EQ(tip_of(all[i]), c.values[i]) << i;
            }
        }
        EXPECT_EQ(tip_of(page.storage_row), c.storage_tip);
    }
}

TEST_F(OverviewPageTest, ALongValueIsCutWithAnEllipsisAndShownWholeInItsTooltip) {
    OverviewPage page(nullptr, nullptr);
    const QString name = "A Very Long Processor Name With Many Words In It And A Clock Of 3.00GHz";
    page.update_system_info_display(report({{"Processor", {{"name", name.toStdString()}}}}));
    ElidedLabel* label = OverviewPage::row_value(page.proc_row);
    // The cut depends on the label's current width. At 120 pixels the long name cannot fit.
    label->resize(120, label->height());
    const QString drawn = label->elided_text();
    EXPECT_TRUE(drawn.endsWith(QChar(0x2026))) << drawn.toStdString();
    // Dropping the ellipsis must leave an exact beginning of the name, which rules out a cut in
    // the middle or at the front.
    EXPECT_TRUE(name.startsWith(drawn.chopped(1)));
    // Shortening affects only what is drawn: text and tooltip keep the whole name, so widening the
    // label can bring it back.
    EXPECT_EQ(label->text(), name);
    EXPECT_EQ(label->toolTip(), name);
    label->resize(2000, label->height());
    EXPECT_EQ(label->elided_text(), name) << "a wider label shows the whole value";
}

}  // namespace
}  // namespace quorvane
