// The results list built from a stored scan in a real encrypted store.
#include "pages/outdated_drivers_view.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "app/window_fixture.h"
#include "core/database/database.h"
#include "pages/driver_item.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace quorvane {
namespace {

using nlohmann::json;

json row(const std::string& id, const std::string& name, const std::string& status) {
    return {{"driver_id", id},      {"device_id", id},          {"hardware_id", nullptr},  {"device_name", name},
            {"category", "CPU"},    {"installed_version", "1"}, {"latest_version", "2"},   {"driver_date", nullptr},
            {"publisher", "Maker"}, {"update_date", ""},        {"update_status", status}, {"status", "active"}};
}

// A store holding one scan with the given rows and stored updates.
struct StoredScan {
    QApplication& app = test::qt_app();
    test::TempDir home;
    test::ScopedEnv env{{{"HOME", home.path().string()}, {"XDG_CONFIG_HOME", (home / "config").string()}}};
    Database store{[this] {
        StoreSettings s;
        s.db_path = home / "system.bin";
        return s;
    }()};
    std::int64_t scan_id = 0;

    StoredScan(const std::vector<json>& rows, const json& updates) {
        scan_id = store.insert_scan("{}", "success", updates.dump());
        if (!rows.empty()) store.bulk_upsert_drivers(rows, scan_id);
    }
    ~StoredScan() { store.close(); }
};

std::vector<QString> label_texts(const QWidget& w, const char* object_name) {
    std::vector<QString> out;
    for (const QLabel* l : w.findChildren<QLabel*>(QLatin1String(object_name))) out.push_back(l->text());
    return out;
}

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
        StoredScan scan(c.rows, json::array());
        OutdatedDriversView list(&scan.store, scan.scan_id);
        EXPECT_EQ(label_texts(list, "PageTitle"), std::vector<QString>{"Scan Result"});
        EXPECT_EQ(label_texts(list, c.summary_name), std::vector<QString>{c.summary});
        EXPECT_EQ(label_texts(list, "SectionHeaderLabel"), c.sections);
        EXPECT_EQ(list.update_all_button() != nullptr, c.update_all);
        EXPECT_EQ(label_texts(list, "RecommendedText").size(), c.update_all ? 1u : 0u);
        EXPECT_EQ(list.select_all_cb != nullptr, c.update_all);
        EXPECT_EQ(list.rows().size(), c.rows.size());
        EXPECT_EQ(list.outdated_checkboxes.size(), c.update_all ? 1u : 0u);
        EXPECT_EQ(list.rescan_button()->text(), "  Scan Again");
    }
}

// Eight processor cores share one name; only the two the backend certifies by id get the badge.
TEST(ResultsList, CertificationFollowsTheDeviceIdNotTheSharedName) {
    std::vector<json> rows;
    json updates = json::array();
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
    EXPECT_EQ(certified, 3);
}

TEST(ResultsList, SelectAllAndTheRowBoxesKeepInStep) {
    StoredScan scan(
        {row("A", "a", "outdated"), row("B", "b", "outdated"), row("C", "c", "outdated"), row("D", "d", "upto_date")},
        json::array());
    OutdatedDriversView list(&scan.store, scan.scan_id);
    ASSERT_EQ(list.outdated_checkboxes.size(), 3u);
    ASSERT_NE(list.select_all_cb, nullptr);
    auto ticked = [&] {
        int n = 0;
        for (const auto& box : list.outdated_checkboxes) n += box->isChecked();
        return n;
    };
    list.select_all_cb->setChecked(true);
    EXPECT_EQ(ticked(), 3);
    list.outdated_checkboxes[1]->setChecked(false);
    EXPECT_FALSE(list.select_all_cb->isChecked());
    EXPECT_EQ(ticked(), 2) << "the others stay ticked";
    list.outdated_checkboxes[1]->setChecked(true);
    EXPECT_TRUE(list.select_all_cb->isChecked());
    EXPECT_EQ(ticked(), 3);
    EXPECT_FALSE(list.rows().back()->checkbox->isEnabled()) << "an up-to-date row takes no part";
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
    EXPECT_EQ(asked, (std::vector<std::string>{"all", "rescan", "row A"}));
}

}  // namespace
}  // namespace quorvane
