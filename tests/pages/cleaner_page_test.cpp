#include "pages/cleaner_page.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <memory>

#include "app/window_fixture.h"
#include "core/worker.h"
#include "support/simulated_user.h"
#include "support/temp_dir.h"
#include "support/text_fit.h"
#include "ui/bottom_ribbon.h"
#include "ui/circular_progress_ring.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using test::wait_until;
using test::write_file;

constexpr ScanPauses kShortPauses{std::chrono::milliseconds(1), std::chrono::milliseconds(1)};

class CleanerPageTest : public ::testing::Test {
protected:
    // A page whose first measurement has ended.
    std::unique_ptr<CleanerPage> ready_page() {
        auto page = std::make_unique<CleanerPage>(nullptr, &ribbon, nullptr, kShortPauses);
        EXPECT_TRUE(wait_until([&] { return page->select_all_cb != nullptr; }));
        return page;
    }
    void click_ring(CleanerPage& page) { QTest::mouseClick(page.progress_ring, Qt::LeftButton); }
    QString status() const { return ribbon.status_value()->text(); }
    fs::path chrome_cache() const {
        return user.localappdata / "Google" / "Chrome" / "User Data" / "Default" / "Cache";
    }

    QApplication& app = test::qt_app();  // before any widget member
    test::SimulatedUser user;
    BottomRibbon ribbon;
};

TEST_F(CleanerPageTest, MeasuresThenListsEveryItemTickedInRowsOfFour) {
    write_file(user.temp / "a.tmp", std::string(1536, 'a'));
    write_file(user.windows / "Logs" / "b.log", std::string(1024, 'b'));
    CleanerPage page(nullptr, &ribbon, nullptr, kShortPauses);
    EXPECT_EQ(status(), "Scanning...");
    EXPECT_EQ(page.scan_heading->text(), "Initializing...");
    ASSERT_TRUE(wait_until([&] { return page.select_all_cb != nullptr; }));

    EXPECT_EQ(status(), "Scanned. Waiting for cleaning...");
    EXPECT_EQ(page.result_label->text(), "Approx: 2.50 KB can be freed");
    EXPECT_EQ(page.progress_ring->text(), "Start");
    EXPECT_EQ(page.selected_count_label->text(), "5 Items Selected");
    EXPECT_TRUE(page.select_all_cb->isChecked());
    const std::vector<std::pair<QString, std::pair<int, int>>> expected{{"Junk File Clean (0.00 B)", {0, 0}},
                                                                        {"Privacy Sweep (1.50 KB)", {0, 1}},
                                                                        {"Memory Dumps (0.00 B)", {0, 2}},
                                                                        {"Windows Logs (1.00 KB)", {0, 3}},
                                                                        {"Recycle Bin (0.00 B)", {1, 0}}};
    ASSERT_EQ(page.item_boxes().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        QCheckBox* box = page.item_boxes()[i].second;
        EXPECT_EQ(box->text(), expected[i].first);
        EXPECT_TRUE(box->isChecked());
        int row, column, rs, cs;
        page.checkbox_grid->getItemPosition(page.checkbox_grid->indexOf(box), &row, &column, &rs, &cs);
        EXPECT_EQ(std::make_pair(row, column), expected[i].second) << expected[i].first.toStdString();
    }

    // All four browsers: nine items in rows of 4, 4 and 1; a browser found only now shows 0.00 B.
    for (const auto& folder :
         {chrome_cache(), user.localappdata / "Microsoft" / "Edge" / "User Data" / "Default" / "Cache",
          user.appdata / "Opera Software" / "Opera Stable" / "Cache",
          user.appdata / "Mozilla" / "Firefox" / "Profiles"})
        fs::create_directories(folder);
    auto again = ready_page();
    ASSERT_EQ(again->item_boxes().size(), 9u);
    int row, column, rs, cs;
    QCheckBox* firefox = again->item_boxes()[8].second;
    again->checkbox_grid->getItemPosition(again->checkbox_grid->indexOf(firefox), &row, &column, &rs, &cs);
    EXPECT_EQ(std::make_pair(row, column), std::make_pair(2, 0));
    EXPECT_EQ(firefox->text(), "Mozilla Firefox (0.00 B)");
}

TEST_F(CleanerPageTest, TicksFollowSelectAllAndTheCountStaysPlural) {
    auto page = ready_page();
    auto& boxes = page->item_boxes();
    boxes[1].second->setChecked(false);
    EXPECT_FALSE(page->select_all_cb->isChecked());
    EXPECT_EQ(page->selected_count_label->text(), "4 Items Selected");
    EXPECT_TRUE(boxes[0].second->isChecked());
    boxes[1].second->setChecked(true);  // the last unticked item ticks Select All again
    EXPECT_TRUE(page->select_all_cb->isChecked());

    page->select_all_cb->setChecked(false);
    EXPECT_EQ(page->selected_count_label->text(), "0 Items Selected");
    for (const auto& [name, box] : boxes) EXPECT_FALSE(box->isChecked()) << name;
    boxes[4].second->setChecked(true);
    EXPECT_EQ(page->selected_count_label->text(), "1 Items Selected");
    EXPECT_EQ(page->get_selected_items(), std::vector<std::string>{"Recycle Bin"});

    page->select_all_cb->setChecked(true);
    for (const auto& [name, box] : boxes) EXPECT_TRUE(box->isChecked()) << name;
    EXPECT_EQ(page->selected_count_label->text(), "5 Items Selected");
}

TEST_F(CleanerPageTest, AClickWithNothingTickedChangesNothingAndStartsNoThread) {
    auto page = ready_page();
    QSignalSpy busy(page.get(), &Page::busy_changed);
    page->select_all_cb->setChecked(false);
    const int threads = running_worker_threads();
    click_ring(*page);
    EXPECT_FALSE(page->cleaning());
    EXPECT_EQ(running_worker_threads(), threads);
    EXPECT_EQ(busy.count(), 0);
    EXPECT_EQ(page->progress_ring->text(), "Start");
    EXPECT_EQ(status(), "Scanned. Waiting for cleaning...");
}

TEST_F(CleanerPageTest, CleaningTheTickedItemsIsBusyOnceAndEndsInDoneThenAClickRescans) {
    write_file(user.temp / "a.tmp", std::string(2048, 'a'));
    write_file(user.windows / "Logs" / "b.log", std::string(100, 'b'));
    write_file(chrome_cache() / "data_0", std::string(1000, 'c'));
    auto page = ready_page();
    QSignalSpy busy(page.get(), &Page::busy_changed);
    for (const auto& [name, box] : page->item_boxes())
        box->setChecked(name == "Privacy Sweep" || name == "Google Chrome" || name == "Memory Dumps");
    std::vector<int> ring_values;
    QObject::connect(page->total_progress, &QProgressBar::valueChanged, [&](int v) { ring_values.push_back(v); });

    click_ring(*page);
    EXPECT_EQ(status(), "Cleaning System...");
    EXPECT_FALSE(page->progress_ring->isEnabled());
    EXPECT_EQ(page->result_label->text(), "Cleaning...");
    ASSERT_TRUE(wait_until([&] { return page->progress_ring->text() == "DONE"; }));

    ASSERT_EQ(busy.count(), 2);
    EXPECT_EQ(busy[0][0].toBool(), true);
    EXPECT_EQ(busy[1][0].toBool(), false);
    EXPECT_EQ(ring_values, (std::vector<int>{33, 66, 100}));
    EXPECT_EQ(page->total_percent_label->text(), "100%");
    EXPECT_EQ(page->task_percent_label->text(), "100%");
    EXPECT_EQ(page->result_label->text(), "Freed: 2.98 KB");
    EXPECT_EQ(page->subtitle->text(), "Cleaning complete! Click the ring to rescan.");
    EXPECT_EQ(status(), "Ready");
    EXPECT_TRUE(page->progress_ring->isEnabled());
    EXPECT_FALSE(fs::exists(user.temp / "a.tmp"));
    EXPECT_TRUE(fs::exists(user.windows / "Logs" / "b.log"));
    EXPECT_TRUE(fs::is_empty(chrome_cache()));
    // The grid keeps the sizes measured before the cleaning.
    EXPECT_EQ(page->item_boxes()[1].second->text(), "Privacy Sweep (2.00 KB)");

    click_ring(*page);  // in done: a new measurement, not a cleaning
    EXPECT_EQ(busy.count(), 2);
    EXPECT_EQ(status(), "Scanning...");
    EXPECT_TRUE(page->scan_container != nullptr);
    ASSERT_TRUE(wait_until([&] { return page->progress_ring->text() == "Start"; }));
    EXPECT_EQ(page->item_boxes()[1].second->text(), "Privacy Sweep (0.00 B)");
    for (const auto& [name, box] : page->item_boxes()) EXPECT_TRUE(box->isChecked()) << name;
}

TEST_F(CleanerPageTest, ScanViewFollowsTheMeasurementAndIgnoresClicks) {
    CleanerPage page(nullptr, &ribbon, nullptr, ScanPauses{std::chrono::hours(1), std::chrono::hours(1)});
    ASSERT_TRUE(wait_until([&] { return page.scan_heading->text() == "Scanning Folders"; }));
    EXPECT_EQ(page.scan_path->text(), "C:\\Windows\\Temp");
    EXPECT_EQ(page.progress_ring->value(), 10);
    page.resize(960, 458);  // the window's page area
    page.show();
    ASSERT_TRUE(wait_until([&] { return page.isVisible(); }));
    ASSERT_TRUE(test::settle_layout(page));
    EXPECT_TRUE(test::cut_labels(&page).empty()) << test::joined(test::cut_labels(&page));
    QSignalSpy busy(&page, &Page::busy_changed);
    click_ring(page);
    EXPECT_EQ(busy.count(), 0);
    EXPECT_TRUE(page.scanning());
    // The page goes in the middle of a pause: its worker is stopped and waited for.
}

}  // namespace
}  // namespace quorvane
