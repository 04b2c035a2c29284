// The results list built from a stored scan in a real encrypted store.
#include "pages/outdated_drivers_view.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <set>

#include "app/window_fixture.h"
#include "core/database/database.h"
#include "pages/driver_item.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace quorvane {
namespace {

using nlohmann::json;

// Builds one driver row in the shape bulk_upsert_drivers takes. The id fills both driver_id and
// device_id, so a test can find its row by either, and every row shares one category, version pair
// and publisher. Only the status decides in which section the row lands.
json row(const std::string& id, const std::string& name, const std::string& status) {
    return {{"driver_id", id},      {"device_id", id},          {"hardware_id", nullptr},  {"device_name", name},
            {"category", "CPU"},    {"installed_version", "1"}, {"latest_version", "2"},   {"driver_date", nullptr},
            {"publisher", "Maker"}, {"update_date", ""},        {"update_status", status}, {"status", "active"}};
}

// A store holding one scan with the given rows and stored updates.
struct StoredScan {
    // The order of these members matters. The application comes before any widget, and the folder
    // comes before the two members that use its path. Destruction runs the other way round, so the
    // folder goes after the store that lies in it.
    QApplication& app = test::qt_app();
    test::TempDir home;
    // Points the home and config folders into the temporary one before the store is opened.
    test::ScopedEnv env{{{"HOME", home.path().string()}, {"XDG_CONFIG_HOME", (home / "config").string()}}};
    // The lambda runs while the members are being initialised and reads home, which must therefore
    // be declared above.
    Database store{[this] {
        StoreSettings s;
        s.db_path = home / "system.bin";
        return s;
    }()};
    std::int64_t scan_id = 0;

    // The scan goes in first because the rows are stored under its id. The updates are kept as
    // JSON text with the scan, and an empty row list skips the upsert altogether.
    StoredScan(const std::vector<json>& rows, const json& updates) {
        scan_id = store.insert_scan("{}", "success", updates.dump());
        if (!rows.empty()) store.bulk_upsert_drivers(rows, scan_id);
    }
    ~StoredScan() { store.close(); }
};

// Returns an empty list when no label bears the object name. Comparing the whole list with a
// single expected text thus also proves that there is exactly one such label.
std::vector<QString> label_texts(const QWidget& w, const char* object_name) {
    std::vector<QString> out;
    for (const QLabel* l : w.findChildren<QLabel*>(QLatin1String(object_name))) out.push_back(l->text());
    return out;
}

// Rows whose box takes part in the selection.
int selectable_rows(OutdatedDriversView& list) {
    int n = 0;
    // An up-to-date row has a checkbox too, so both conditions are needed: the row must be
    // outdated and its box enabled.
    for (const DriverItem* item : list.rows()) n += item->is_outdated && item->checkbox->isEnabled();
    return n;
}

// A scan without outdated rows drops the outdated header, the advice, the button and the
// select-all box together. The up-to-date header stays even at a count of 0. In the last case
// unknown, ignored and upto_date add up to 3.
TEST(ResultsList, HeaderAndSectionsSumTheScanUp) {
    struct Case {
        const char* name;
        std::vector<json> rows;
        const char* summary_name;
        const char* summary;
        std::vector<QString> sections;
        bool update_all;
    } cases[] = {
        {"no rows", {}, "SummaryTextGreen", "All drivers are up to date!", {"UP TO DATE DRIVERS (0)"}, false},
        {"one outdated",
         {row("A", "a", "outdated"), row("B", "b", "upto_date")},
         "SummaryText",
         "1 outdated drivers found!",
         {"OUTDATED DRIVERS (1)", "UP TO DATE DRIVERS (1)"},
         true},
        {"unknown and ignored count as up to date",
         {row("A", "a", "unknown"), row("B", "b", "ignored"), row("C", "c", "upto_date")},
         "SummaryTextGreen",
         "All drivers are up to date!",
         {"UP TO DATE DRIVERS (3)"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a store of its own, and the empty update array leaves the row statuses as
        // the only input.
        StoredScan scan(c.rows, json::array());
        OutdatedDriversView list(&scan.store, scan.scan_id);
        EXPECT_EQ(label_texts(list, "PageTitle"), std::vector<QString>{"Scan Result"});
        // The object name is part of the check: a summary with the right words but under the other
        // name gives an empty list here and fails.
        EXPECT_EQ(label_texts(list, c.summary_name), std::vector<QString>{c.summary});
        EXPECT_EQ(label_texts(list, "SectionHeaderLabel"), c.sections);
        EXPECT_EQ(list.update_all_button() != nullptr, c.update_all);
        EXPECT_EQ(label_texts(list, "RecommendedText").size(), c.update_all ? 1u : 0u);
        EXPECT_EQ(list.select_all_cb != nullptr, c.update_all);
        EXPECT_EQ(list.rows().size(), c.rows.size());
        // The expected number is 1 or 0 because no case holds more than one outdated row.
        EXPECT_EQ(selectable_rows(list), c.update_all ? 1 : 0);
        EXPECT_EQ(list.rescan_button()->text(), "  Scan Again");
    }
}

// Eight processor cores share one name; only the two the backend certifies by id get the badge.
TEST(ResultsList, CertificationFollowsTheDeviceIdNotTheSharedName) {
    std::vector<json> rows;
    json updates = json::array();
    // The ids end in 0 to 7 under one name. Matching by name would certify all eight cores, while
    // matching by id certifies only 0 and 1.
    for (int i = 0; i < 8; ++i) {
        const std::string id = "ACPI\\GENUINEINTEL_-_INTEL64\\" + std::to_string(i);
        rows.push_back(row(id, "Intel(R) Core(TM) i7-9700K CPU @ 3.60GHz", "outdated"));
        updates.push_back({{"device_id", id}, {"device_name", rows.back()["device_name"]}, {"is_whql", i < 2}});
    }
    updates.push_back({{"device_name", "Nameless match"}, {"is_whql", true}});  // no id: matched by its name
    rows.push_back(row("PCI\\OTHER", "Nameless match", "outdated"));
    StoredScan scan(rows, updates);
    OutdatedDriversView list(&scan.store, scan.scan_id);
    int certified = 0;
    for (const DriverItem* item : list.rows()) {
        if (!item->whql_badge()) continue;
        ++certified;
        const std::string id = item->driver_data["device_id"];
        EXPECT_TRUE(id.ends_with("\\0") || id.ends_with("\\1") || id == "PCI\\OTHER") << id;
    }
    // The loop only shows that the badges found are on the right rows. The count shows that none
    // is missing: two cores and the row matched by name make 3.
    EXPECT_EQ(certified, 3);
}

TEST(ResultsList, SelectAllAndTheRowBoxesKeepInStep) {
    StoredScan scan(
        {row("A", "a", "outdated"), row("B", "b", "outdated"), row("C", "c", "outdated"), row("D", "d", "upto_date")},
        json::array());
    OutdatedDriversView list(&scan.store, scan.scan_id);
    ASSERT_NE(list.select_all_cb, nullptr);
    // Only the second row has a widget yet; the others get theirs later.
    DriverItem* second = list.row(1);
    // Asking for row 1 makes that widget and no other, so the ticks of the remaining rows have to
    // be held outside the widgets.
    ASSERT_EQ(list.findChildren<DriverItem*>().size(), 1u);
    // Counts through is_checked by index, which answers for rows without a widget as well.
    auto ticked = [&] {
        int n = 0;
        for (int i = 0; i < list.row_count(); ++i) n += list.is_checked(i);
        return n;
    };
    list.select_all_cb->setChecked(true);
    EXPECT_EQ(ticked(), 3);
    EXPECT_TRUE(second->checkbox->isChecked());
    // Unticking one row must clear the select-all box without that change running back to the
    // other rows: 3 ticks become 2, not 0.
    second->checkbox->setChecked(false);
    EXPECT_FALSE(list.select_all_cb->isChecked());
    EXPECT_EQ(ticked(), 2) << "the others stay ticked";
    EXPECT_TRUE(list.row(0)->checkbox->isChecked()) << "a row made after the tick shows it";
    // Ticking the last missing row completes the selection, so the select-all box ticks itself
    // again.
    second->checkbox->setChecked(true);
    EXPECT_TRUE(list.select_all_cb->isChecked());
    EXPECT_EQ(ticked(), 3);
    list.row(2)->checkbox->setChecked(false);
    EXPECT_FALSE(list.select_all_cb->isChecked());
    EXPECT_EQ(ticked(), 2);
    EXPECT_FALSE(list.row(3)->checkbox->isEnabled()) << "an up-to-date row takes no part";
    EXPECT_FALSE(list.is_checked(3));
}

// Hundreds of rows: only those in view have widgets, each where a plain column
// would put it, and Tab walks on into rows that had none.
TEST(ResultsList, RowsAreMadeAsTheyComeIntoView) {
    std::vector<json> rows;
    for (int i = 0; i < 300; ++i)
        rows.push_back(row("ID" + std::to_string(i), "n" + std::to_string(i), i < 200 ? "outdated" : "upto_date"));
    StoredScan scan(rows, json::array());
    OutdatedDriversView list(&scan.store, scan.scan_id);
    EXPECT_TRUE(list.findChildren<DriverItem*>().empty()) << "nothing made before it is shown";
    // Rows are 76 pixels high, so a 600 pixel window shows at most nine or so. The limit of 40
    // below leaves room for rows made just outside the view.
    list.resize(900, 600);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    auto* area = list.findChild<QScrollArea*>();
    QWidget* viewport = area->viewport();
    // Every made row sits at its place; the rows in view all have widgets.
    auto check_made = [&](const char* where) {
        SCOPED_TRACE(where);
        const auto made = list.findChildren<DriverItem*>();
        EXPECT_LT(made.size(), 40u) << "not the whole list";
        std::set<int> in_view;
        for (const DriverItem* item : made) {
            // Cuts the leading "ID" off, so "ID205" gives 205, the row's place in the stored list.
            const int index = std::stoi(item->driver_data["device_id"].get<std::string>().substr(2));
            // The position counts within the row's own section. Row 205 is the sixth up-to-date
            // one, so it sits at (205 - 200) * 76 = 380.
            EXPECT_EQ(item->geometry(), QRect(0, (index < 200 ? index : index - 200) * 76, viewport->width(), 76))
                << index;
            EXPECT_EQ(item->is_outdated, index < 200);
            EXPECT_TRUE(item->isVisible());
            const QRect on_view(item->mapTo(viewport, QPoint(0, 0)), item->size());
            // Made rows may lie outside the viewport, so only those that touch it count as seen.
            if (on_view.intersects(viewport->rect())) in_view.insert(index);
        }
        return in_view;
    };
    EXPECT_EQ(*check_made("at the top").begin(), 0);
    QScrollBar* bar = area->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    const std::set<int> middle = check_made("halfway");
    ASSERT_FALSE(middle.empty());
    const int below = *middle.rbegin();
    EXPECT_GT(below, 100);
    // The set is sorted and holds no duplicates, so its size equals last - first + 1 only if no
    // index between them is missing.
    EXPECT_EQ(static_cast<int>(middle.size()), below - *middle.begin() + 1) << "no gap";
    bar->setValue(bar->maximum());
    EXPECT_EQ(*check_made("at the end").rbegin(), 299);

    bar->setValue(0);
    const int last_seen = *check_made("back at the top").rbegin();
    // Row 199 is the last outdated one. Staying below it ensures that the next row is outdated as
    // well and has a box and button to take the focus.
    ASSERT_LT(last_seen, 199);
    list.activateWindow();
    // Keyboard focus is only given in an active window, so the focus checks below depend on this
    // wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    DriverItem* last = list.row(last_seen);
    last->update_button()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), last->update_button());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The row is fetched after the key press on purpose: row() makes a missing widget, so an
    // earlier call would hide a Tab that fails to do so.
    DriverItem* next = list.row(last_seen + 1);
    EXPECT_EQ(QApplication::focusWidget(), next->checkbox) << "on to the row below";
    EXPECT_TRUE(viewport->rect().contains(QRect(next->checkbox->mapTo(viewport, QPoint(0, 0)), next->checkbox->size())))
        << "scrolled into view";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next->update_button());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    // The first Backtab returns to the row's checkbox, the second leaves the row for the update
    // button above.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), last->update_button()) << "and back";
}

// What the user asks for leaves the list as its signals: the notice is the page's.
TEST(ResultsList, ScanAgainUpdateAllAndARowsUpdateAreSignalled) {
    StoredScan scan({row("A", "a", "outdated")}, json::array());
    OutdatedDriversView list(&scan.store, scan.scan_id);
    std::vector<std::string> asked;
    QObject::connect(&list, &OutdatedDriversView::rescan_requested, [&] { asked.push_back("rescan"); });
    QObject::connect(&list, &OutdatedDriversView::update_all_clicked, [&] { asked.push_back("all"); });
    QObject::connect(&list, &OutdatedDriversView::update_clicked,
                     [&](const json& driver) { asked.push_back("row " + driver["driver_id"].get<std::string>()); });
    list.update_all_button()->click();
    list.rescan_button()->click();
    list.rows().front()->update_button()->click();
    // The clicks arrive in the order made, and the row's signal carries its driver data, from
    // which the id "A" is read.
    EXPECT_EQ(asked, (std::vector<std::string>{"all", "rescan", "row A"}));
}

}  // namespace
}  // namespace quorvane
