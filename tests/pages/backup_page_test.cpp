// The Backup page on the simulated machine: its tree, the shared check
// propagation, the details pane, real backup runs and a garbage inventory.

#include "pages/backup_page.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>

#include "engine/backup_worker.h"
#include "pages/driver_pages_fixture.h"
#include "engine/backup_test_zip.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

struct BackupPageTest : ::testing::Test {
    test::DriverMachine machine;

    std::unique_ptr<BackupPage> ready_page() {
        auto page = std::make_unique<BackupPage>(machine.store.get(), &machine.ribbon, nullptr);
        page->resize(960, 458);
        page->show();
        EXPECT_TRUE(test::wait_until([&] { return !page->loading(); }, 120000));
        return page;
    }
    static QTreeWidgetItem* group(BackupPage& page, const QString& prefix) {
        QTreeWidgetItem* root = page.driver_tree->topLevelItem(0);
        for (int i = 0; i < root->childCount(); ++i)
            if (root->child(i)->text(0).startsWith(prefix + " [")) return root->child(i);
        return nullptr;
    }
    // Ticks only the groups named.
    static void choose_groups(BackupPage& page, const std::vector<QString>& names) {
        page.driver_tree->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        for (const auto& name : names) group(page, name)->setCheckState(0, Qt::Checked);
    }
    // Starts a run and waits until its result box has been closed.
    static void run_backup(BackupPage& page) {
        QSignalSpy ended(&page, &BackupPage::run_ended);
        page.start_btn->click();
        ASSERT_TRUE(test::wait_until([&] { return !ended.isEmpty(); }, 120000));
    }
    static std::vector<fs::path> zips(const fs::path& folder) {
        std::vector<fs::path> out;
        if (fs::exists(folder))
            for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path());
        return out;
    }
};

TEST_F(BackupPageTest, ListsTheFilteredInventoryByCategoryAllTicked) {
    auto page = std::make_unique<BackupPage>(machine.store.get(), &machine.ribbon, nullptr);
    EXPECT_TRUE(page->loading());
    EXPECT_FALSE(page->driver_tree->isEnabled());
    EXPECT_FALSE(page->start_btn->isEnabled());
    EXPECT_EQ(page->loading_label->text(), "Scanning drivers...");
    ASSERT_TRUE(test::wait_until([&] { return !page->loading(); }, 120000));

    EXPECT_TRUE(page->driver_tree->isEnabled());
    EXPECT_TRUE(page->start_btn->isEnabled());
    EXPECT_TRUE(page->loading_label->isHidden());
    ASSERT_EQ(page->driver_tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = page->driver_tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), "Drivers");
    EXPECT_TRUE(root->isExpanded());
    QStringList groups;
    int leaves = 0;
    for (int i = 0; i < root->childCount(); ++i) {
        groups << root->child(i)->text(0);
        EXPECT_FALSE(root->child(i)->isExpanded());
        leaves += root->child(i)->childCount();
    }
    // Character-code order; blocked classes and root-enumerated devices are gone.
    QStringList sorted = groups;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.toStdString() < b.toStdString(); });
    EXPECT_EQ(groups, sorted);
    EXPECT_TRUE(groups.contains("Graphics [2]")) << groups.join(", ").toStdString();
    EXPECT_TRUE(group(*page, "Other")) << groups.join(", ").toStdString();
    EXPECT_EQ(static_cast<std::size_t>(leaves), page->drivers.size());
    for (const auto& d : page->drivers) {
        EXPECT_FALSE(d.device_id.rfind("ROOT\\", 0) == 0) << d.name;
        EXPECT_NE(d.pnp_class.value_or(""), "Volume");
    }
    EXPECT_EQ(page->selected_count_label->text(), QString("%1 Drivers Selected").arg(leaves));
    EXPECT_EQ(page->get_selected_drivers().size(), page->drivers.size());
}

TEST_F(BackupPageTest, ACheckChangeSpreadsDownAndUpTheTree) {
    auto page = ready_page();
    QTreeWidgetItem* root = page->driver_tree->topLevelItem(0);
    QTreeWidgetItem* graphics = group(*page, "Graphics");
    QTreeWidgetItem* firmware = group(*page, "Firmware");
    ASSERT_TRUE(graphics && firmware);
    const int all = static_cast<int>(page->drivers.size());
    auto count = [&] { return page->selected_count_label->text(); };

    graphics->child(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(graphics->checkState(0), Qt::PartiallyChecked);
    EXPECT_EQ(root->checkState(0), Qt::PartiallyChecked);
    EXPECT_EQ(count(), QString("%1 Drivers Selected").arg(all - 1));

    graphics->child(1)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(graphics->checkState(0), Qt::Unchecked);
    EXPECT_EQ(root->checkState(0), Qt::PartiallyChecked);

    // A press on a partly checked box ticks it and everything under it.
    graphics->child(0)->setCheckState(0, Qt::Checked);
    ASSERT_EQ(graphics->checkState(0), Qt::PartiallyChecked);
    graphics->setCheckState(0, Qt::Checked);
    EXPECT_EQ(graphics->child(1)->checkState(0), Qt::Checked);
    EXPECT_EQ(root->checkState(0), Qt::Checked);

    root->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(count(), "0 Drivers Selected");
    EXPECT_EQ(firmware->child(0)->checkState(0), Qt::Unchecked);
    firmware->child(0)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(count(), "1 Drivers Selected");
    EXPECT_EQ(firmware->checkState(0), Qt::Checked);
    EXPECT_EQ(root->checkState(0), Qt::PartiallyChecked);
    ASSERT_EQ(page->get_selected_drivers().size(), 1u);
    EXPECT_EQ(page->get_selected_drivers()[0].category.value_or(""), "Firmware");
    // The boxes take two states from the user.
    EXPECT_FALSE(graphics->flags() & Qt::ItemIsUserTristate);
    EXPECT_FALSE(graphics->flags() & Qt::ItemIsAutoTristate);
}

TEST_F(BackupPageTest, DetailsFollowTheSelectedDriverAndStayOverAGroup) {
    auto page = ready_page();
    QTreeWidgetItem* graphics = group(*page, "Graphics");
    ASSERT_TRUE(graphics);
    page->driver_tree->setCurrentItem(graphics->child(0));
    const Driver& d = page->driver_lookup.at(graphics->child(0));
    EXPECT_EQ(page->detail_name->text().toStdString(), d.name);
    EXPECT_EQ(page->detail_version->text().toStdString(), d.driver_version.value_or(""));
    EXPECT_EQ(page->detail_date->text().toStdString(), d.driver_date.value_or(""));
    EXPECT_EQ(page->detail_provider->text().toStdString(), d.provider.value_or(""));
    page->driver_tree->setCurrentItem(graphics);
    EXPECT_EQ(page->detail_name->text().toStdString(), d.name);
}

TEST_F(BackupPageTest, BacksUpTheChosenGroupsIntoTheFolderOfEachStart) {
    test::BoxCloser closer;
    auto page = ready_page();
    QSignalSpy busy(page.get(), &Page::busy_changed);

    choose_groups(*page, {"Graphics", "Firmware"});
    run_backup(*page);
    ASSERT_EQ(closer.boxes.size(), 1u);
    EXPECT_THAT(closer.boxes[0], StartsWith("Backup Complete|Drivers backed up to:\n" + machine.backups.string()));
    EXPECT_EQ(machine.status_text(), "Backup completed successfully!");
    ASSERT_EQ(busy.size(), 2);
    EXPECT_TRUE(busy[0][0].toBool());
    EXPECT_FALSE(busy[1][0].toBool());
    EXPECT_TRUE(page->start_btn->isEnabled());
    EXPECT_TRUE(page->progress_bar->isHidden());
    const auto first = zips(machine.backups);
    ASSERT_EQ(first.size(), 1u);
    const auto meta = nlohmann::json::parse(test::zip_member_text(first[0], "metadata.json"));
    EXPECT_EQ(meta["number_of_drivers"], 3);
    std::set<std::string> categories;
    for (const auto& e : meta["driver_names"]) categories.insert(e["category"].get<std::string>());
    EXPECT_THAT(categories, ElementsAre("Firmware", "Graphics"));
    // The check states survive the run.
    EXPECT_EQ(page->selected_count_label->text(), "3 Drivers Selected");

    const fs::path moved = machine.sim.root() / "Moved Backups";
    machine.store->set_setting(AppDbSettings::BACKUP_PATH, moved.string());
    run_backup(*page);
    EXPECT_EQ(zips(machine.backups).size(), 1u);
    EXPECT_EQ(zips(moved).size(), 1u);
}

TEST_F(BackupPageTest, TheDefaultRunOfEveryDriverIsCompleteAndAFailedExportIsNamed) {
    test::BoxCloser closer;
    auto page = ready_page();
    // Everything ticked, built-in drivers such as the inbox mouse among them.
    ASSERT_TRUE(group(*page, "Mouse"));
    run_backup(*page);
    ASSERT_EQ(closer.boxes.size(), 1u);
    EXPECT_THAT(closer.boxes[0], StartsWith("Backup Complete|Drivers backed up to:\n" + machine.backups.string()));
    EXPECT_EQ(machine.status_text(), "Backup completed successfully!");
    ASSERT_EQ(zips(machine.backups).size(), 1u);
    const auto meta = nlohmann::json::parse(test::zip_member_text(zips(machine.backups)[0], "metadata.json"));
    EXPECT_GT(meta["driver_names"].size(), meta["driver_mapping"].size());

    // A package that cannot be exported is an error that names its driver.
    machine.sim.set_knob("export_driver", {{"mode", "fail"}, {"exit_code", 5}});
    choose_groups(*page, {"Firmware"});
    const std::string firmware = page->get_selected_drivers().at(0).name;
    run_backup(*page);
    ASSERT_EQ(closer.boxes.size(), 2u);
    EXPECT_THAT(closer.boxes[1], StartsWith("Backup Error|No driver could be exported: " + firmware + " (oem"));
    EXPECT_EQ(machine.status_text(), "Backup failed. Please try again.");

    // Nothing ticked: the box and no run.
    page->driver_tree->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    QSignalSpy busy(page.get(), &Page::busy_changed);
    page->start_btn->click();
    ASSERT_TRUE(test::wait_until([&] { return closer.boxes.size() == 3; }));
    EXPECT_EQ(closer.boxes[2], "No Drivers Selected|Please select at least one driver.");
    EXPECT_TRUE(busy.isEmpty());
}

TEST_F(BackupPageTest, AnUnreadableInventoryEndsLoadingWithAnErrorAndTheProgramLives) {
    machine.sim.set_knob("signed_drivers", {{"mode", "garbage"}});
    test::BoxCloser closer;
    auto page = ready_page();
    EXPECT_EQ(machine.status_text(), "Driver list could not be read. Please try again.");
    EXPECT_EQ(machine.status_state(), "error");
    EXPECT_EQ(page->loading_label->text(), "The installed drivers could not be read.");
    EXPECT_TRUE(page->driver_tree->isEnabled());
    ASSERT_EQ(page->driver_tree->topLevelItemCount(), 1);
    EXPECT_EQ(page->driver_tree->topLevelItem(0)->childCount(), 0);
    EXPECT_EQ(page->selected_count_label->text(), "0 Drivers Selected");
    page->start_btn->click();
    ASSERT_TRUE(test::wait_until([&] { return closer.boxes.size() == 1; }));
    EXPECT_EQ(closer.boxes[0], "No Drivers Selected|Please select at least one driver.");
}

TEST_F(BackupPageTest, LeavingDuringARunWaitsForItsEnd) {
    machine.sim.set_knob("export_driver", {{"delay_ms", 1500}});
    test::BoxCloser closer;
    auto page = ready_page();
    choose_groups(*page, {"Firmware"});
    page->start_btn->click();
    ASSERT_TRUE(page->backing_up());
    page.reset();  // waits for the worker, which still uses the store
    EXPECT_TRUE(machine.store->get_setting(AppDbSettings::BACKUP_PATH).has_value());
}

}  // namespace
}  // namespace quorvane
