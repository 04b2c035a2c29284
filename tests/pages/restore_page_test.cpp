// The Restore page: its backup list, the details of a clicked archive, the
// binding of the restored archive to the metadata read, hostile archives, and
// a backup and restore end to end on the simulated machine.

#include "pages/restore_page.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTest>
#include <QTreeWidget>

#include "engine/backup_test_zip.h"
#include "engine/restore_archive.h"
#include "engine/driver_scanner.h"
#include "engine/restore_worker.h"
#include "pages/backup_page.h"
#include "pages/driver_pages_fixture.h"
#include "pages/restore_views.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using json = nlohmann::ordered_json;

// Builds the text of a metadata.json member. The driver count is taken from the names, so the two
// agree. The default date is in the day-first form the page can read; the 2024-12-25 order is used
// below to make a read fail.
std::string metadata_text(const json& names, const json& mapping = json::object(),
                          const std::string& date = "25-12-2024 14:03:07") {
    return json{{"creation_date", date},
                {"number_of_drivers", names.size()},
                {"driver_names", names},
                {"driver_mapping", mapping}}
        .dump();
}

// Fixture for a page on the simulated machine. The listing delay is reached through a static
// accessor and outlives one test, so the constructor shortens it before a page exists and the
// destructor puts 2000 back for whatever test runs next in the process.
struct RestorePageTest : ::testing::Test {
    RestorePageTest() { RestorePage::listing_delay_ms() = 100; }
    ~RestorePageTest() override { RestorePage::listing_delay_ms() = 2000; }

    // Pages get plain pointers to this machine's store and ribbon, so a page must be gone before
    // the fixture is. The tests keep their pages as locals, which end first.
    test::DriverMachine machine;
    test::BoxCloser closer;

    // Returns a page whose listing has ended, well or badly. It is shown at a fixed size so that
    // click() has laid-out rows to hit. A timeout is recorded with EXPECT, because ASSERT cannot
    // be used in a function that returns a value; the page is returned all the same.
    std::unique_ptr<RestorePage> listed_page() {
        auto page = std::make_unique<RestorePage>(machine.store.get(), &machine.ribbon, nullptr);
        page->resize(960, 458);
        page->show();
        EXPECT_TRUE(test::wait_until([&] { return !page->listing(); }, 30000));
        return page;
    }
    // Finds a row by its exact, case-sensitive name, or gives null. The tree keeps ownership of
    // the item.
    static QTreeWidgetItem* entry(RestorePage& page, const QString& name) {
        for (int i = 0; i < page.backup_tree->topLevelItemCount(); ++i)
            if (page.backup_tree->topLevelItem(i)->text(0) == name) return page.backup_tree->topLevelItem(i);
        return nullptr;
    }
    // Sends a real mouse click, so the page reacts as it would to a user. The event goes to the
    // viewport because visualItemRect is in viewport coordinates. A missing row ends only this
    // helper, not the test that called it.
    static void click(RestorePage& page, const QString& name) {
        QTreeWidgetItem* item = entry(page, name);
        ASSERT_TRUE(item) << name.toStdString();
        QTest::mouseClick(page.backup_tree->viewport(), Qt::LeftButton, {},
                          page.backup_tree->visualItemRect(item).center());
    }
    // Finds a driver group by its name without the count: "Network" matches "Network [2]", while
    // the " [" keeps it from matching a longer name such as "Network Cards [1]". The driver tree
    // must be filled first, since the root item is used unchecked.
    static QTreeWidgetItem* group(RestorePage& page, const QString& prefix) {
        QTreeWidgetItem* root = page.driver_tree->topLevelItem(0);
        for (int i = 0; i < root->childCount(); ++i)
            if (root->child(i)->text(0).startsWith(prefix + " [")) return root->child(i);
        return nullptr;
    }
    // Starts the run and waits for its end.
    static void restore(RestorePage& page) {
        // The spy is attached before the click, so an end that is signalled during the click
        // itself still counts.
        QSignalSpy ended(&page, &RestorePage::run_ended);
        page.restore_btn->click();
        ASSERT_TRUE(test::wait_until([&] { return !ended.isEmpty(); }, 120000));
    }
    // A real archive of the chosen Backup page groups; its path.
    fs::path back_up(const std::vector<QString>& groups) {
        // Runs the Backup page itself, so the archive has the layout that page writes. The driver
        // tree is read only after loading has ended.
        auto backup = std::make_unique<BackupPage>(machine.store.get(), &machine.ribbon, nullptr);
        EXPECT_TRUE(test::wait_until([&] { return !backup->loading(); }, 120000));
        QTreeWidgetItem* root = backup->driver_tree->topLevelItem(0);
        // Clearing the root clears the groups under it, so only the groups asked for are ticked
        // afterwards. The other order would undo the choice.
        root->setCheckState(0, Qt::Unchecked);
        for (int i = 0; i < root->childCount(); ++i)
            for (const auto& g : groups)
                if (root->child(i)->text(0).startsWith(g + " [")) root->child(i)->setCheckState(0, Qt::Checked);
        QSignalSpy ended(backup.get(), &BackupPage::run_ended);
        backup->start_btn->click();
        EXPECT_TRUE(test::wait_until([&] { return !ended.isEmpty(); }, 120000));
        EXPECT_THAT(closer.boxes.back(), StartsWith("Backup Complete|"));
        // Takes the first entry the folder yields, in no set order, so the folder must hold
        // nothing but the new archive. With no entry the path comes back empty, which callers
        // check.
        for (const auto& e : fs::directory_iterator(machine.backups)) return e.path();
        return {};
    }
    // Writes a zip straight into the backup folder, making the folder if needed. Archives must be
    // written before the page lists the folder.
    void archive(const std::string& name, const std::vector<test::ZipMember>& members) {
        fs::create_directories(machine.backups);
        test::write_zip(machine.backups / name, members);
    }
};

// Four entries are made and three are listed: the choice goes by the ending of the name, in upper
// or lower case. That is why the directory set.zip appears and notes.txt does not.
TEST_F(RestorePageTest, ListsTheFoldersArchivesOnceInCodePointOrder) {
    archive("b.zip", {{"metadata.json", metadata_text(json::array())}});
    archive("A.ZIP", {{"metadata.json", metadata_text(json::array())}});
    test::write_file(machine.backups / "notes.txt", "x");
    fs::create_directories(machine.backups / "set.zip");
    auto page = std::make_unique<RestorePage>(machine.store.get(), &machine.ribbon, nullptr);
    // Read right after construction, before wait_until lets events run, so the page is still in
    // its listing state.
    EXPECT_EQ(machine.status_text(), "Scanning...");
    EXPECT_FALSE(page->start_btn->isEnabled());
    EXPECT_FALSE(page->loading_label->isHidden());
    ASSERT_TRUE(test::wait_until([&] { return !page->listing(); }, 30000));

    QStringList names;
    for (int i = 0; i < page->backup_tree->topLevelItemCount(); ++i)
        names << page->backup_tree->topLevelItem(i)->text(0);
    EXPECT_EQ(names, QStringList({"A.ZIP", "b.zip", "set.zip"}));
    EXPECT_EQ(page->found_count_label->text(), "3 backups found");
    EXPECT_EQ(machine.status_text(), "Backup loaded successfully!");
    EXPECT_TRUE(page->start_btn->isEnabled());
    EXPECT_TRUE(page->progress_bar->isHidden());
    // A listing that finds archives opens no message box.
    EXPECT_TRUE(closer.boxes.empty());
}

// Each case is a folder setting that yields no archive, with the box, status and usable button it
// must lead to. The box text is compared as a prefix, because the unreadable folder adds a reason
// after the colon.
TEST_F(RestorePageTest, NoFolderAndNoArchiveEachSayWhyAndLeaveThePageUsable) {
    struct Case {
        std::optional<std::string> folder;
        std::string box, status;
    };
    // This path exists but is not a directory, so it takes the "cannot be read" message rather
    // than "does not exist".
    test::write_file(machine.sim.root() / "a-file", "x");
    fs::create_directories(machine.sim.root() / "empty");
    const std::vector<Case> cases{
        {std::string(), "Backup Folder Not Found|The backup folder does not exist.", "Backup Folder not found"},
        {(machine.sim.root() / "nowhere").string(), "Backup Folder Not Found|The backup folder does not exist.",
         "Backup Folder not found"},
        {(machine.sim.root() / "a-file").string(),
         "Backup Folder Not Found|The backup folder cannot be read: ", "Backup Folder not found"},
        {(machine.sim.root() / "empty").string(), "No Backups Found|No backup files (.zip) were found.",
         "No Backups Found"},
    };
    for (const auto& c : cases) {
        // Stored before listed_page() builds a new page, so that page lists this case's folder.
        // Clearing the boxes makes the count of one below belong to this case alone.
        machine.store->set_setting(AppDbSettings::BACKUP_PATH, *c.folder);
        closer.boxes.clear();
        auto page = listed_page();
        ASSERT_EQ(closer.boxes.size(), 1u) << *c.folder;
        EXPECT_THAT(closer.boxes[0], StartsWith(c.box));
        EXPECT_EQ(machine.status_text().toStdString(), c.status);
        EXPECT_EQ(machine.status_state(), "error");
        EXPECT_EQ(page->found_count_label->text(), "0 Backups Found");
        EXPECT_TRUE(page->start_btn->isEnabled());
        // Nothing read yet: Select Backup File says so.
        page->start_btn->click();
        // The first box came from the listing and the second from this click, so the wait is for
        // two.
        ASSERT_TRUE(test::wait_until([&] { return closer.boxes.size() == 2; }));
        EXPECT_EQ(closer.boxes[1], "No Backup Selected|Please select a backup first.");
        EXPECT_EQ(machine.status_text(), "No Backup Selected");
    }
}

// Clicks through archives that fail in different ways after one that reads well. Each failure has
// to replace the details shown before it and leave no archive loaded.
TEST_F(RestorePageTest, AClickedArchiveShowsItsDetailsOrWhyNot) {
    const json names = json::array({json{{"name", "A"}, {"category", "Network"}}});
    archive("good.zip", {{"metadata.json", metadata_text(names)}});
    archive("nested.zip", {{"sub/metadata.json", metadata_text(names)}});
    archive("year-first.zip", {{"metadata.json", metadata_text(names, json::object(), "2024-12-25 14:03:07")}});
    archive("markup.zip", {{"metadata.json", metadata_text(names, json::object(), "<b>bold</b>")}});
    archive("gone.zip", {{"metadata.json", metadata_text(names)}});
    auto page = listed_page();
    // Removed after the listing, so the row is still there to click while the file behind it is
    // gone.
    fs::remove(machine.backups / "gone.zip");

    click(*page, "good.zip");
    // The stored 14:03:07 is shown on a twelve-hour clock as 02:03:07 PM, and the count of 1 comes
    // from the single entry in names.
    EXPECT_EQ(page->detail_label->text(), "<b>Backup Date:</b> 25-12-2024 02:03:07 PM | <b>Drivers:</b> 1");
    EXPECT_EQ(page->loaded_archive(), machine.backups / "good.zip");
    // Kept to show that the next click, on an archive without usable metadata, leaves the status
    // text alone.
    const QString status = machine.status_text();

    // metadata.json counts only at the top of the archive; the copy under sub/ is not found. The
    // failed read also drops good.zip as the loaded archive.
    click(*page, "nested.zip");
    EXPECT_EQ(page->detail_label->text(), "restore data not found in backup.");
    EXPECT_EQ(machine.status_text(), status);
    EXPECT_FALSE(page->loaded_archive());
    click(*page, "year-first.zip");
    EXPECT_THAT(page->detail_label->text().toStdString(), StartsWith("Error reading backup: time data"));
    click(*page, "markup.zip");
    // Archive text is shown as it is, never as markup.
    EXPECT_THAT(page->detail_label->text().toStdString(), HasSubstr("&lt;b&gt;bold&lt;/b&gt;"));
    click(*page, "gone.zip");
    EXPECT_EQ(page->detail_label->text(), "Backup file not found.");
    EXPECT_EQ(machine.status_text(), "Backup file not found");
    // A vanished file clears the metadata as well, so nothing from an earlier archive can be
    // restored.
    EXPECT_FALSE(page->metadata);
}

// The page keeps the archive it last read apart from the row now selected in the list. These steps
// drive the two apart and check that a restore starts only when they agree.
TEST_F(RestorePageTest, TheRestoredArchiveIsTheOneWhoseMetadataWasRead) {
    const json names = json::array({json{{"name", "A"}, {"category", "Network"}}});
    archive("a.zip", {{"metadata.json", metadata_text(names)}});
    archive("b.zip", {{"metadata.json", "not json"}});
    archive("c.zip", {{"metadata.json", metadata_text(names)}});
    auto page = listed_page();

    // Read A, fail B: no archive is left to restore.
    click(*page, "a.zip");
    // b.zip is not valid JSON, so this read fails and must also forget a.zip, which had been read
    // before it.
    click(*page, "b.zip");
    page->start_btn->click();
    ASSERT_TRUE(test::wait_until([&] { return closer.boxes.size() == 1; }));
    EXPECT_EQ(closer.boxes[0], "No Backup Selected|Please select a backup first.");
    // The page stays on the selection view, because there is no metadata to build a driver tree
    // from.
    EXPECT_EQ(page->current_view(), page->page_select);

    // Read A, move the selection to C without reading it: the run is refused.
    click(*page, "a.zip");
    page->start_btn->click();
    ASSERT_EQ(page->current_view(), page->page_restore);
    page->back_btn->click();
    // Moves the selection without a mouse click, so the metadata is still that of a.zip while the
    // row says c.zip.
    page->backup_tree->setCurrentItem(entry(*page, "c.zip"));
    page->start_btn->click();
    // Attached just before the run so that it records this run's changes alone: one to busy and
    // one back.
    QSignalSpy busy(page.get(), &Page::busy_changed);
    restore(*page);
    // The first of the two boxes is the "No Backup Selected" one from the failed read above.
    ASSERT_EQ(closer.boxes.size(), 2u);
    EXPECT_EQ(closer.boxes[1], "Error|Could not locate backup file.");
    EXPECT_EQ(machine.status_text(), "Restore failed. Please try again.");
    EXPECT_EQ(page->current_view(), page->page_select);
    EXPECT_FALSE(page->restore_worker());
    ASSERT_EQ(busy.size(), 2);
    // A refused run must also give up the busy state, so the last change carries false.
    EXPECT_FALSE(busy[1][0].toBool());
}

// Covers incomplete entries: one without a category goes under "Other", and one without a name is
// shown as "Unknown". The groups hold 2, 1 and 1 drivers, which makes the 4 selected.
TEST_F(RestorePageTest, DriverTreeOfTheArchiveWithEveryBoxTickedAtEachOpening) {
    const json names = json::array({json{{"name", "Wi-Fi <i>x</i>"}, {"category", "Network"}},
                                    json{{"name", "LAN"}, {"category", "Network"}}, json{{"name", "Loose"}},
                                    json{{"category", "USB"}}});
    archive("a.zip", {{"metadata.json", metadata_text(names)}});
    auto page = listed_page();
    click(*page, "a.zip");
    page->start_btn->click();
    QTreeWidgetItem* root = page->driver_tree->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 3);
    EXPECT_EQ(root->child(0)->text(0), "Network [2]");
    EXPECT_EQ(root->child(1)->text(0), "Other [1]");
    EXPECT_EQ(root->child(2)->text(0), "USB [1]");
    EXPECT_EQ(root->child(2)->child(0)->text(0), "Unknown");
    EXPECT_EQ(page->selected_count_label->text(), "4 Drivers Selected");
    EXPECT_EQ(machine.status_text(), "Backup loaded successfully!");

    // The second child is "LAN", as drivers keep the archive's order within a group. Unticking it
    // leaves three names, and both its group and the root turn partly checked.
    group(*page, "Network")->child(1)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(group(*page, "Network")->checkState(0), Qt::PartiallyChecked);
    EXPECT_EQ(root->checkState(0), Qt::PartiallyChecked);
    EXPECT_THAT(page->get_selected_drivers(), ElementsAre("Wi-Fi <i>x</i>", "Loose", "Unknown"));
    root->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(page->selected_count_label->text(), "0 Drivers Selected");
    // An empty selection is answered with a box and the restore view stays open, so the user can
    // tick something and go on.
    page->restore_btn->click();
    ASSERT_TRUE(test::wait_until([&] { return closer.boxes.size() == 1; }));
    EXPECT_EQ(closer.boxes[0], "Selection Required|Please select at least one driver.");
    EXPECT_EQ(machine.status_text(), "No Driver Selected");
    EXPECT_EQ(page->current_view(), page->page_restore);

    // Going back and opening the same archive again ticks everything afresh; the cleared selection
    // is not carried over.
    page->back_btn->click();
    page->start_btn->click();
    EXPECT_EQ(page->selected_count_label->text(), "4 Drivers Selected");
}

// The metadata is valid in each archive, so the refusal has to come from the other member. It must
// happen on the click that reads the details, before a restore can be started.
TEST_F(RestorePageTest, HostileArchivesAreRefusedOrShownLiterallyAndWriteNothingOutside) {
    const json names = json::array({json{{"name", "A"}, {"category", "Network"}}});
    const json mapping = {{"A/oem1.inf", {"A"}}};
    const std::string meta = metadata_text(names, mapping);
    // The one target that the absolute path and the link both point to, so a single check after
    // the loop covers them.
    const fs::path outside = machine.sim.root() / "evil.inf";
    struct Case {
        const char* archive;
        std::vector<test::ZipMember> members;
    };
    // The members climb out with "..", name an absolute path, a drive or a backslash path, carry a
    // link's file mode with the target as content, or unpack to 64 MiB of zero bytes from a small
    // archive.
    const std::vector<Case> cases{
        {"parent.zip", {{"metadata.json", meta}, {"A_oem1.inf/../../../../evil.inf", "x"}}},
        {"absolute.zip", {{"metadata.json", meta}, {outside.string(), "x"}}},
        {"drive.zip", {{"metadata.json", meta}, {"C:/Windows/evil.inf", "x"}}},
        {"backslash.zip", {{"metadata.json", meta}, {"..\\..\\evil.inf", "x"}}},
        {"link.zip", {{"metadata.json", meta}, {"A_oem1.inf/pkg.inf", outside.string(), 0120777}}},
        {"bomb.zip", {{"metadata.json", meta}, {"A_oem1.inf/pkg.inf", std::string(64u << 20, '\0')}}},
    };
    for (const auto& c : cases) archive(c.archive, c.members);
    auto page = listed_page();
    for (const auto& c : cases) {
        click(*page, c.archive);
        EXPECT_THAT(page->detail_label->text().toStdString(), StartsWith("Error reading backup: ")) << c.archive;
        // The check follows each click, so an archive refused earlier in the loop cannot hide one
        // that was loaded.
        EXPECT_FALSE(page->loaded_archive()) << c.archive;
    }
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_FALSE(fs::exists("/Windows/evil.inf"));
    // Refusing an archive must not leave a working folder behind either.
    EXPECT_TRUE(fs::is_empty(machine.sim.root() / "Temp"));
}

// The whole road on the simulated machine: back up two groups with the Backup
// page, lower their versions, restore one group from a new Restore page, then
// a driver that asks for a restart.
TEST_F(RestorePageTest, BacksUpLowersAndRestoresTheVersionsThenOffersTheRestart) {
    // Device name to driver version as it stood when the backup was made; the restored versions
    // are compared with these.
    std::map<std::string, std::string> before;
    ASSERT_FALSE(back_up({"Graphics", "Firmware"}).empty());
    // What an update would leave: newer versions under new published names.
    auto sim_machine = machine.sim.machine();
    int n = 90;
    std::set<std::string> graphics, firmware;
    for (auto& device : sim_machine["devices"]) {
        // The class may be something other than a string, and converting that would throw; such
        // devices count as having no class and are passed over.
        const std::string cls = device["class"].is_string() ? device["class"].get<std::string>() : "";
        if (cls != "Display" && cls != "Firmware") continue;
        const std::string name = device["device_name"];
        (cls == "Display" ? graphics : firmware).insert(name);
        before[name] = device["driver_version"];
        const std::string version = "0.0.1." + std::to_string(n);
        const std::string inf = "oem" + std::to_string(n++) + ".inf";
        device["driver_version"] = version;
        device["inf_name"] = inf;
        // The registry copy is changed along with the device, so both sources give the same
        // lowered version.
        if (device.contains("registry") && device["registry"].is_object())
            device["registry"].update({{"driver_version", version}, {"inf_path", inf}});
    }
    // The loop edits a local copy, so the machine changes only here, after the backup has already
    // been taken.
    machine.sim.set_machine(sim_machine);
    // Guards the later checks: with empty sets the version loops would pass without comparing
    // anything. Two and one also give the 3 drivers shown for the archive.
    ASSERT_EQ(graphics.size(), 2u);
    ASSERT_EQ(firmware.size(), 1u);
    // What the machine reports now, read as the inventory reads it.
    auto version_of = [&](const std::string& name) {
        // Scans again on each call, so a version from before the restore is never reused. A
        // missing device and a device without a version both give an empty string.
        for (const auto& d : DriverScanner().scan())
            if (d.name == name) return d.driver_version.value_or("");
        return std::string();
    };

    auto page = listed_page();
    ASSERT_EQ(page->backup_tree->topLevelItemCount(), 1);
    EXPECT_EQ(page->found_count_label->text(), "1 backups found");
    click(*page, page->backup_tree->topLevelItem(0)->text(0));
    EXPECT_THAT(page->detail_label->text().toStdString(), HasSubstr("| <b>Drivers:</b> 3"));
    page->start_btn->click();
    // Clears everything first, so the Graphics group is the only one restored.
    page->driver_tree->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    group(*page, "Graphics")->setCheckState(0, Qt::Checked);
    QSignalSpy busy(page.get(), &Page::busy_changed);
    restore(*page);
    // On failure the message is the last box shown, which tells why the run did not reach its
    // result view.
    ASSERT_TRUE(page->success_view) << (closer.boxes.empty() ? "" : closer.boxes.back());
    EXPECT_EQ(page->current_view(), page->success_view);
    EXPECT_EQ(page->success_view->count_label->text(), "Successfully restored 2 drivers from backup.");
    EXPECT_FALSE(page->success_view->restart_btn);
    EXPECT_EQ(page->success_view->finish_btn->text(), "Finish");
    EXPECT_EQ(page->progress_view->total_percent_label->text(), "100%");
    EXPECT_EQ(page->progress_view->status_label->text(), "Restoration Process Finished.");
    EXPECT_EQ(machine.status_text(), "Restore completed successfully!");
    ASSERT_EQ(busy.size(), 2);
    for (const auto& name : graphics) EXPECT_EQ(version_of(name), before[name]) << name;
    // Firmware was in the archive but not ticked, so it must still have the lowered version.
    for (const auto& name : firmware) EXPECT_THAT(version_of(name), StartsWith("0.0.1.")) << name;

    // The firmware package asks for a restart; the result view offers it.
    page->success_view->finish_btn->click();
    // Finish leads back to the selection view with the archive still loaded, which is why the next
    // run needs no new click in the list.
    EXPECT_EQ(page->current_view(), page->page_select);
    // Set only after the first run, so that run had no restart to offer and this one has.
    machine.sim.set_knob("add_driver", {{"mode", "reboot"}});
    page->start_btn->click();
    page->driver_tree->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    group(*page, "Firmware")->setCheckState(0, Qt::Checked);
    restore(*page);
    ASSERT_TRUE(page->success_view);
    ASSERT_TRUE(page->success_view->restart_btn);
    EXPECT_EQ(page->success_view->finish_btn->text(), "Restart Later");
    // Asking for a restart only brings up the button. Nothing is scheduled on the machine until it
    // is clicked.
    EXPECT_FALSE(machine.sim.machine().contains("pending_restart"));
    page->success_view->restart_btn->click();
    const auto after = machine.sim.machine();
    ASSERT_TRUE(after.contains("pending_restart"));
    EXPECT_EQ(after["pending_restart"]["seconds"], 60);
}

// Four entries are chosen but two count as drivers to restore: the firmware listed twice counts
// once, and "Builtin" has no mapping and is passed over. Of the two left, "Ghost" is mapped but
// has no package, so 1 of 2 fails.
TEST_F(RestorePageTest, APartlyFailedRunCountsWhatWentInAndStillOffersTheRestart) {
    const fs::path zip = back_up({"Firmware"});
    ASSERT_FALSE(zip.empty());
    // A second entry the archive holds no package for, and the first one twice.
    std::vector<test::ZipMember> members;
    for (const auto& name : test::zip_member_names(zip)) {
        std::string data = test::zip_member_text(zip, name);
        if (name == "metadata.json") {
            auto meta = json::parse(data);
            // A copy, so the entry appended next does not refer into the array that is growing.
            auto firmware = meta["driver_names"][0];
            meta["driver_names"].push_back(firmware);
            meta["driver_names"].push_back(json{{"name", "Ghost"}, {"category", "Firmware"}});
            // Listed, but its package is not in the archive.
            meta["driver_mapping"]["Ghost/oem999.inf"] = json::array({"Ghost"});
            // A built-in driver the backup kept no package for.
            meta["driver_names"].push_back(json{{"name", "Builtin"}, {"category", "Firmware"}});
            data = meta.dump();
        }
        // Folder entries are left out; the files keep their full paths in the rewritten archive.
        if (!name.ends_with("/")) members.push_back({name, data});
    }
    // Written over the same path only after the loop, which reads the old archive member by
    // member.
    test::write_zip(zip, members);
    machine.sim.set_knob("add_driver", {{"mode", "reboot"}});

    auto page = listed_page();
    click(*page, QString::fromStdString(zip.filename().string()));
    page->start_btn->click();
    restore(*page);
    ASSERT_FALSE(closer.boxes.empty());
    EXPECT_THAT(closer.boxes.back(), StartsWith("Restore Error|1 of 2 driver(s) could not be restored: Ghost"));
    DriverRestoreWorker* worker = page->restore_worker();
    ASSERT_TRUE(worker);
    // The worker keeps the selection as it was made, repeats and package-less entries included;
    // the reduction to two shows only in the result.
    EXPECT_EQ(worker->selected_drivers.size(), 4u);
    ASSERT_TRUE(page->success_view);
    EXPECT_EQ(page->current_view(), page->success_view);
    EXPECT_EQ(page->success_view->title_label->text(), "Restoration Finished with Errors");
    // The firmware once, though it was chosen twice; the restart it asked for is offered.
    EXPECT_EQ(page->success_view->count_label->text(), "Successfully restored 1 driver from backup.");
    // One failed driver does not cancel the restart that the installed one asked for.
    ASSERT_TRUE(page->success_view->restart_btn);
    EXPECT_EQ(machine.status_text(), "Restored 1 of 2 drivers; 1 could not be restored.");
    EXPECT_EQ(machine.status_state(), "error");
}

// The ordinary road: back up every driver as the Backup page offers them, then
// restore every driver of that archive. Built-in drivers are in the archive's
// list without a package; they are passed over, and the run is complete.
TEST_F(RestorePageTest, BackingUpEveryDriverThenRestoringEveryDriverEndsComplete) {
    // The Backup page is driven directly instead of through back_up(), because that helper clears
    // the ticks the page starts with and these are what this test is about.
    auto backup = std::make_unique<BackupPage>(machine.store.get(), &machine.ribbon, nullptr);
    ASSERT_TRUE(test::wait_until([&] { return !backup->loading(); }, 120000));
    QSignalSpy backed_up(backup.get(), &BackupPage::run_ended);
    backup->start_btn->click();
    ASSERT_TRUE(test::wait_until([&] { return !backed_up.isEmpty(); }, 120000));
    fs::path zip;
    // The folder holds just the one new archive, so keeping the last entry seen is enough.
    for (const auto& e : fs::directory_iterator(machine.backups)) zip = e.path();
    ASSERT_FALSE(zip.empty());
    std::string error;
    const auto meta = read_backup_metadata(zip, &error);
    ASSERT_TRUE(meta) << error;
    // Distinct names that have a package. The set is needed because the mapping goes from package
    // to names, and a name found under two packages must count once.
    std::set<std::string> packaged;
    for (const auto& [key, names] : (*meta)["driver_mapping"].items())
        for (const auto& name : names) packaged.insert(name.get<std::string>());
    // Without at least one listed driver that has no package, the run below would not exercise
    // passing such drivers over.
    ASSERT_LT(packaged.size(), (*meta)["driver_names"].size()) << "built-in drivers are listed without a package";

    auto page = listed_page();
    click(*page, QString::fromStdString(zip.filename().string()));
    page->start_btn->click();
    EXPECT_EQ(page->get_selected_drivers().size(), (*meta)["driver_names"].size());
    // The backup may already have left a box, so the restore is checked by the count not growing
    // rather than by there being none.
    const std::size_t boxes_before = closer.boxes.size();
    restore(*page);
    EXPECT_EQ(closer.boxes.size(), boxes_before) << closer.boxes.back();
    ASSERT_TRUE(page->success_view);
    EXPECT_EQ(page->current_view(), page->success_view);
    EXPECT_EQ(page->success_view->title_label->text(), "Restoration Complete!");
    // The result counts the drivers that have a package, not the longer list that was selected.
    EXPECT_EQ(page->success_view->count_label->text().toStdString(),
              restored_count_text(packaged.size()).toStdString());
    EXPECT_EQ(page->progress_view->status_label->text(), "Restoration Process Finished.");
    EXPECT_EQ(machine.status_text(), "Restore completed successfully!");
}

// Destroys the page while a restore is running and checks that the run's working folder goes away
// with it.
TEST_F(RestorePageTest, LeavingDuringARunStopsItAndWaits) {
    const json names =
        json::array({json{{"name", "A"}, {"category", "Network"}}, json{{"name", "B"}, {"category", "Network"}}});
    // Both drivers have a package in the archive, so the run has real installs to be interrupted
    // in.
    archive("slow.zip", {{"A_oem1.inf/a.inf", "[Version]"},
                         {"B_oem2.inf/b.inf", "[Version]"},
                         {"metadata.json", metadata_text(names, {{"A/oem1.inf", {"A"}}, {"B/oem2.inf", {"B"}}})}});
    // Slows each driver install by 1500 ms, so the run is still going when the page is destroyed a
    // moment after the click.
    machine.sim.set_knob("add_driver", {{"delay_ms", 1500}});
    auto page = listed_page();
    click(*page, "slow.zip");
    page->start_btn->click();
    page->restore_btn->click();
    // Confirms that a run is in progress; otherwise destroying the page would prove nothing.
    ASSERT_TRUE(page->restoring());
    page.reset();
    // An empty Temp folder shows that the unpacked files were removed although the run never
    // reached its normal end.
    EXPECT_TRUE(test::wait_until([&] { return fs::is_empty(machine.sim.root() / "Temp"); }, 10000));
}

}  // namespace
}  // namespace quorvane
