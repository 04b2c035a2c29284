// Driver updates from the Scan page on real parts: winsim's machine, the
// reference backend's packages over HTTPS and the real update worker, from the
// row's Update button or Update All to the result view and back.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <fstream>
#include <map>
#include <semaphore>
#include <thread>

#include "core/global_signals.h"
#include "core/worker.h"
#include "engine/json_variant.h"
#include "engine/update_worker.h"
#include "pages/driver_cards.h"
#include "pages/driver_item.h"
#include "pages/outdated_drivers_view.h"
#include "pages/scan_fixture.h"
#include "pages/update_views.h"
#include "pages/setting_pages/restore_point_settings.h"
#include "base/dates.h"
#include "platform/local_time.h"
#include "support/driver_packages.h"

namespace quorvane {
namespace {

using nlohmann::json;
using test::ScanMachine;
using test::shown;
using test::wait_until;
using View = ScanPage::View;

InstallSuccessView* result_of(ScanPage& page) { return shown<InstallSuccessView>(page); }
OutdatedDriversView* results_of(ScanPage& page) { return shown<OutdatedDriversView>(page); }

// Gives an empty string both for a missing key and for a value that is not text, so callers cannot
// tell the two apart. A null record also works, since find() on it returns end().
std::string str(const json& record, const char* key) {
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}
std::string name_of(const DriverItem* row) { return str(row->driver_data, "device_name"); }

// Every notice is answered with "Okay, I understand" (the notice has its own tests).
struct NoticesAccepted {
    NoticesAccepted() {
        // The replaced callback returns true at once, so an update goes on without any modal
        // dialog that would block the test.
        DriverItem::set_detail_opener({nullptr, [](QWidget*) { return true; }});
    }
    // The opener is static and outlives the test, so it is put back here; otherwise later tests
    // would silently skip the real notice.
    ~NoticesAccepted() { DriverItem::set_detail_opener({}); }
};

// What the page asks of the window while a run goes on.
struct Broadcasts {
    std::vector<bool> busy;
    std::vector<QVariantMap> errors;
    std::vector<QString> notifications;
    // Owns the receiving end of the connections, which end with this struct. Signals sent before
    // it was constructed are not recorded, so where a test creates it decides what is counted.
    QObject context;
    Broadcasts() {
        QObject::connect(&global_signals(), &GlobalSignals::show_app_busy, &context,
                         [this](bool on) { busy.push_back(on); });
        QObject::connect(&global_signals(), &GlobalSignals::show_error, &context,
                         [this](const QVariantMap& box) { errors.push_back(box); });
        QObject::connect(&global_signals(), &GlobalSignals::show_notification, &context,
                         [this](const QString& title, const QString&) { notifications.push_back(title); });
    }
    // On and off alternate, starting with on, and the last is off.
    bool paired() const {
        // Even positions must be on and odd ones off: on, off, on, off passes, while on, on, off
        // fails at index 1. A lone "on" gets through this loop and is caught by the length check.
        // An empty list passes too, so a test that expects the overlay must also check that busy
        // is not empty.
        for (std::size_t i = 0; i < busy.size(); ++i)
            if (busy[i] != (i % 2 == 0)) return false;
        return busy.size() % 2 == 0;
    }
};

// A run with short pauses; the page shows its result soon after.
void make_quick(ScanPage& page) {
    page.timing.success_delay_ms = 20;
    // Replaces only the way the worker is built: it is still the real one, with its pauses cut
    // down. The raw pointer is handed to the page, and nothing in these tests deletes it.
    page.make_update_worker = [](Database* db, std::vector<UpdateRecord> updates, APIClient* client,
                                 std::int64_t scan_id) {
        auto* w = new DriverUpdateWorker(db, std::move(updates), client, scan_id);
        w->pause_after_backup = w->pause_before_download = w->pause_before_install = 0.05;
        return w;
    };
}

// Follows the step views a run shows, in order.
std::vector<std::string> run_to_result(ScanPage& page, int timeout_ms = 120000) {
    // The views are sampled while waiting, and a name is added only when it differs from the last
    // one, so a view polled a hundred times gives one entry. The wait's outcome is not returned:
    // after a timeout the list is simply what was seen so far, and callers check the page's view
    // themselves.
    std::vector<std::string> seen;
    wait_until(
        [&] {
            if (UpdateStepView* v = page.current_step_view()) {
                // className() includes the namespace, hence the "quorvane::" prefix in the names
                // the tests compare with.
                const std::string name = v->metaObject()->className();
                if (seen.empty() || seen.back() != name) seen.push_back(name);
            }
            return page.view() == View::UpdateResult;
        },
        timeout_ms);
    return seen;
}

// An unknown id gives a null json. Reading it with str() yields an empty string, whereas calling
// value() on it throws, so a missing device cannot pass as an updated one.
json device_of(const json& machine, const std::string& device_id) {
    for (const json& d : machine["devices"])
        if (str(d, "device_id") == device_id) return d;
    return {};
}

const std::string CPU_NAME = "Intel(R) Core(TM) i7-9700K CPU @ 3.60GHz";

// Eight processor rows of one name, each core with a package of its own.
struct EightCores {
    // Holds the changed catalogue and its packages on disk. A test must declare this struct before
    // its ScanMachine, so that the folder is removed only after the machine is gone.
    test::TempDir folder;
    std::filesystem::path catalogue;
    json machine;
    static std::string device_id(int core) {
        // The id ends in the core number as a single digit, and the test below reads the core back
        // from that last character. This works for cores 0 to 9.
        return "ACPI\\GENUINEINTEL_-_INTEL64_FAMILY_6_MODEL_158_-_INTEL(R)_CORE(TM)_I7-9700K_CPU_@_3.60GHZ\\_" +
               std::to_string(core);
    }
    static std::string hardware_id(int core) { return "ACPI\\GenuineIntel_Core_" + std::to_string(core); }
    // The core number is the last digit of the version, so core 3 gets 10.0.19041.403. A package
    // installed on the wrong core therefore shows up in the version.
    static std::string version(int core) { return "10.0.19041.40" + std::to_string(core); }
    EightCores() {
        machine = test::SimRoot::sample_machine();
        json devices = json::array();
        json core_template;
        // Takes the processors out of the sample and keeps the last one as the pattern for the
        // eight new rows; the other devices are carried over unchanged.
        for (const json& d : machine["devices"]) {
            if (str(d, "class") == "Processor") core_template = d;
            else
                devices.push_back(d);
        }
        for (int core = 0; core < 8; ++core) {
            json d = core_template;
            // Only the two ids are replaced. Name and installed version stay those of the pattern,
            // so the eight rows look the same in the list and differ only by id.
            d["device_id"] = device_id(core);
            d["hardware_ids"] = json::array({hardware_id(core)});
            devices.push_back(d);
        }
        machine["devices"] = devices;
        catalogue = test::changed_catalogue(folder / "catalogue", [&](json& doc) {
            json drivers = json::array();
            // The shared processor entry is dropped and eight take its place, each matching a
            // single device id, so an update for one core has no claim on the others.
            for (const json& e : doc["drivers"])
                if (str(e, "driver_id") != "intel-cpu") drivers.push_back(e);
            for (int core = 0; core < 8; ++core) {
                const std::string file = "cpu-core-" + std::to_string(core) + ".inf";
                // The stream is a temporary, so the file is flushed and closed at the end of this
                // statement. It does not create folders: the packages folder must already exist
                // when this callback runs.
                std::ofstream(folder / "catalogue" / "packages" / file)
                    << test::driver_inf_text(hardware_id(core), version(core), "06/01/2024", "cpu-core");
                drivers.push_back({{"driver_id", "intel-cpu-core-" + std::to_string(core)},
                                   {"device_ids", json::array({device_id(core)})},
                                   {"device_name", CPU_NAME},
                                   {"category", "CPU"},
                                   {"latest_version", version(core)},
                                   {"release_date", "2024-06-01"},
                                   {"is_whql", true},
                                   {"file_name", file},
                                   {"silent_install_cmd", ""},
                                   {"inf_name", "cpu.inf"}});
            }
            doc["drivers"] = drivers;
        });
        // Without the audio package's restart request the result view says
        // whether the run counts as complete.
        const auto audio = catalogue / "packages" / "realtek-hd-audio_6.0.9381.1.inf";
        std::string inf = test::read_file(audio);
        const auto directive = inf.find("\r\nReboot\r\n");
        // An ASSERT cannot be used in a constructor, because it returns a value-less return from a
        // function GoogleTest expects to be void. The test therefore records the failure here, and
        // the condition below keeps the edit from running.
        EXPECT_NE(directive, std::string::npos);
        // Skipping 2 characters keeps the line break before the directive, and the 8 removed are
        // the six letters of "Reboot" and its own line break. With npos the sum would wrap round
        // to 1 and cut into the start of the file.
        if (directive != std::string::npos) inf.erase(directive + 2, 8);
        // Binary mode keeps the line endings as they were read; in text mode Windows would turn
        // each "\r\n" into "\r\r\n".
        std::ofstream(audio, std::ios::binary) << inf;
    }
};

TEST(ScanPageUpdates, UpdateOnTheThirdProcessorRowRaisesOnlyThatCore) {
    EightCores cores;
    ScanMachine machine(cores.catalogue);
    // Has to come before the page is made, since the page starts scanning the simulated machine by
    // itself when no scan is stored.
    machine.sim.set_machine(cores.machine);
    ASSERT_TRUE(machine.enrolled);
    NoticesAccepted notices;
    Broadcasts broadcasts;
    auto page = machine.page();
    make_quick(*page);
    ASSERT_TRUE(ScanMachine::settles(*page));
    ASSERT_EQ(page->view(), View::Results) << machine.status_text().toStdString();
    std::vector<DriverItem*> cpu_rows;
    for (DriverItem* row : results_of(*page)->rows())
        if (row->is_outdated && name_of(row) == CPU_NAME) cpu_rows.push_back(row);
    ASSERT_EQ(cpu_rows.size(), 8u);
    // The list's order need not be the order of the cores, so the core is taken from the row's id:
    // one ending in "_5" gives '5' - '0' = 5. The id is copied because it is still needed after
    // the list has been replaced.
    const std::string chosen = str(cpu_rows[2]->driver_data, "device_id");
    const int core = chosen.back() - '0';

    cpu_rows[2]->update_button()->click();
    const std::vector<std::string> steps = run_to_result(*page);
    ASSERT_EQ(page->view(), View::UpdateResult);
    EXPECT_EQ(steps, (std::vector<std::string>{"quorvane::BackupDriversView", "quorvane::DownloadDriversView",
                                               "quorvane::InstallDriversView"}));
    InstallSuccessView* result = result_of(*page);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->summary_label->text(), QString::fromUtf8("\u2705 1 driver installed succesfully"));
    // One package of the scan's eight and more went in: the others are still outstanding.
    EXPECT_EQ(result->box_label->text(),
              QString::fromUtf8("\u26a0\ufe0f Some updates are still pending. Please review and try again."));
    EXPECT_EQ(result->finish_btn->text(), "Back to Scan Results");

    const json now = machine.sim.machine();
    // Looks at the simulated machine and not at the page: the chosen core must carry its package's
    // version, and the other seven must still have the one they started with.
    for (int other = 0; other < 8; ++other) {
        SCOPED_TRACE(other);
        const json d = device_of(now, EightCores::device_id(other));
        EXPECT_EQ(str(d, "driver_version"), other == core ? EightCores::version(core) : "10.0.19041.1");
    }
    EXPECT_TRUE(broadcasts.paired()) << broadcasts.busy.size();
    // paired() also holds when nothing was sent, so this line is what proves that the overlay was
    // shown at all.
    EXPECT_FALSE(broadcasts.busy.empty());

    result->finish_btn->click();
    ASSERT_EQ(page->view(), View::Results);
    EXPECT_EQ(machine.status_text(), "Scan Complete.");
    int outdated_cpus = 0;
    for (DriverItem* row : results_of(*page)->rows()) {
        if (name_of(row) != CPU_NAME) continue;
        if (str(row->driver_data, "device_id") == chosen) {
            EXPECT_FALSE(row->is_outdated);
        }
        // Adds 1 for an outdated row and 0 otherwise: eight cores less the updated one leaves 7.
        outdated_cpus += row->is_outdated;
    }
    EXPECT_EQ(outdated_cpus, 7);

    // Update All then sends every stored update, the one already in among them,
    // and leaves nothing outstanding.
    results_of(*page)->update_all_button()->click();
    run_to_result(*page);
    ASSERT_EQ(page->view(), View::UpdateResult);
    // Fetched again because the second run builds its own result view; the pointer from the first
    // run must not be used any more.
    result = result_of(*page);
    // The button's text tells the two endings apart: after the partial run it led back to the scan
    // results, and now that nothing is outstanding it leads to the dashboard.
    EXPECT_EQ(result->finish_btn->text(), "Return to Dashboard") << result->summary_label->text().toStdString() << "\n"
                                                                 << machine.last_update_log();
    EXPECT_EQ(result->box_label->text(), QString::fromUtf8("\u2705 Your system is now up to date."));
}

// The sample's audio package asks for a restart: the run ends offering it,
// putting it off schedules nothing, and no row is left outdated.
TEST(ScanPageUpdates, UpdateAllLeavesEveryRowUpToDateAndOffersTheRestartAPackageAskedFor) {
    ScanMachine machine;
    ASSERT_TRUE(machine.enrolled);
    NoticesAccepted notices;
    Broadcasts broadcasts;
    auto page = machine.page();
    make_quick(*page);
    ASSERT_TRUE(ScanMachine::settles(*page));
    OutdatedDriversView* list = results_of(*page);
    int outdated = 0;
    for (DriverItem* row : list->rows()) outdated += row->is_outdated;
    // More than two updates are required, so that the run really handles several drivers and is
    // not just a single-row update by another route.
    ASSERT_GT(outdated, 2);
    // The tick boxes take no part: none ticked, every stored update still goes.
    for (DriverItem* row : list->rows()) row->checkbox->setChecked(false);

    list->update_all_button()->click();
    run_to_result(*page);
    ASSERT_EQ(page->view(), View::UpdateResult);
    InstallSuccessView* result = result_of(*page);
    EXPECT_EQ(test::offer_of(*result), test::RESTART_OFFERED) << result->summary_label->text().toStdString();
    EXPECT_EQ(page->persistent_console(), nullptr) << "the console went with the step views";

    // Three devices are compared with the untouched sample. The check is that each version
    // changed, not which version it became, so it does not depend on the catalogue's numbers.
    const json now = machine.sim.machine();
    for (const std::string& id :
         {std::string("PCI\\VEN_8086&DEV_3E92&SUBSYS_86941043&REV_00\\3&11583659&0&10"),
          std::string("ACPI\\GENUINEINTEL_-_INTEL64_FAMILY_6_MODEL_158_-_INTEL(R)_CORE(TM)_I7-9700K_CPU_@_3.60GHZ\\_1"),
          test::RESTARTING_DEVICE})
        EXPECT_NE(device_of(now, id).value("driver_version", ""),
                  device_of(test::SimRoot::sample_machine(), id).value("driver_version", ""))
            << id;

    // Leaving through this button, and not the restart button, is what puts the restart off; the
    // pending_restart check below depends on that choice.
    result->finish_btn->click();
    ASSERT_EQ(page->view(), View::Results);
    for (DriverItem* row : results_of(*page)->rows()) EXPECT_FALSE(row->is_outdated) << name_of(row);
    for (DriverItem* row : results_of(*page)->rows())
        EXPECT_EQ(name_of(row).find("related components"), std::string::npos) << "each row keeps its own name";
    EXPECT_FALSE(machine.sim.machine().contains("pending_restart")) << "the restart was put off";
    EXPECT_TRUE(broadcasts.notifications.empty());
    EXPECT_TRUE(broadcasts.paired());
}

TEST(ScanPageUpdates, ARestartRequestedByAPackageIsScheduledOrReportedWhenItFails) {
    const struct {
        const char* name;
        bool shutdown_fails;
    } cases[] = {{"restart scheduled", false}, {"shutdown fails", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScanMachine machine;
        NoticesAccepted notices;
        auto page = machine.page();
        make_quick(*page);
        ASSERT_TRUE(ScanMachine::settles(*page));
        ASSERT_EQ(page->view(), View::Results);
        // Set after the scan and before the update, so the failure affects only the restart
        // request made at the end.
        if (c.shutdown_fails) machine.sim.set_knob("shutdown", {{"mode", "fail"}, {"exit_code", 5}});
        // Created after the scan, so the counts below cover the update and the restart only.
        Broadcasts broadcasts;
        // The sample catalogue's audio package asks for the restart itself.
        DriverItem* row = nullptr;
        for (DriverItem* r : results_of(*page)->rows())
            if (str(r->driver_data, "device_id") == test::RESTARTING_DEVICE) row = r;
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(row->is_outdated);
        row->update_button()->click();
        run_to_result(*page);
        InstallSuccessView* result = result_of(*page);
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(test::offer_of(*result), test::RESTART_OFFERED) << result->summary_label->text().toStdString();

        // The outcome is read right after the click without waiting, so the restart must have been
        // requested, or have failed, before the handler returns.
        result->restart_btn->click();
        EXPECT_EQ(broadcasts.notifications, std::vector<QString>{"System Reboot"});
        const json now = machine.sim.machine();
        if (c.shutdown_fails) {
            EXPECT_FALSE(now.contains("pending_restart"));
            EXPECT_TRUE(broadcasts.paired()) << "the overlay comes off again";
            ASSERT_EQ(broadcasts.errors.size(), 1u);
            EXPECT_EQ(broadcasts.errors[0]["title"], "System Reboot");
        } else {
            // Compares the whole object, so the delay of 60 seconds and the comment must both
            // match and no further field may be present.
            EXPECT_EQ(now["pending_restart"],
                      json({{"seconds", 60},
                            {"comment", "Quorvane needs to restart your computer to finish installation."}}));
            EXPECT_TRUE(broadcasts.errors.empty());
            ASSERT_FALSE(broadcasts.busy.empty());
            // Here the list of overlay signals ends with "on" and paired() would be false; that is
            // expected, because the overlay stays until the machine restarts.
            EXPECT_TRUE(broadcasts.busy.back()) << "the window waits for the restart under the overlay";
        }
        // The scheduled case leaves the overlay on. Turning it off here keeps that state from
        // reaching the next case or test.
        emit global_signals().show_app_busy(false);
    }
}

TEST(ScanPageUpdates, AWorkerThatCannotBeBuiltLeavesTheResultsAndTheOverlayOff) {
    ScanMachine machine;
    NoticesAccepted notices;
    // make_quick is left out on purpose for this check: the page's own way of building the worker
    // has to run into the bad folder.
    auto page = machine.page();
    ASSERT_TRUE(ScanMachine::settles(*page));
    // A download folder that cannot be made: a file stands where it should go.
    const auto blocker = machine.home / "not-a-folder";
    std::ofstream(blocker) << "x";
    // Written after the scan has settled, so the path matters only to the update. Its parent is a
    // regular file, which makes creating the folder impossible.
    machine.store->set_setting("download_path", (blocker / "downloads").string());
    Broadcasts broadcasts;
    // The notice is accepted at once and the failure comes while the worker is being built, so the
    // checks below need no waiting.
    results_of(*page)->update_all_button()->click();
    EXPECT_EQ(page->view(), View::Results);
    EXPECT_NE(results_of(*page), nullptr);
    EXPECT_TRUE(broadcasts.paired());
    ASSERT_EQ(broadcasts.errors.size(), 1u);
    EXPECT_EQ(broadcasts.errors[0]["title"], "Driver Update Error");
    EXPECT_FALSE(page->update_running());
}

// The stored updates are checked before anything starts: one malformed entry
// leaves the results in place and tells the user why.
TEST(ScanPageUpdates, AMalformedStoredEntryStopsUpdateAllBeforeItStarts) {
    ScanMachine machine;
    NoticesAccepted notices;
    auto page = machine.page();
    ASSERT_TRUE(ScanMachine::settles(*page));
    json stored = machine.store->get_scan_response(std::nullopt).value_or(json::array());
    ASSERT_TRUE(stored.is_array() && !stored.empty());
    // The bad entry goes last, behind valid ones, so an implementation that started work entry by
    // entry would be caught. Its position counted from 1 equals the new size: after 5 good entries
    // it is entry 6, as the expected message says.
    stored.push_back({{"device_id", "PCI\\X"}, {"device_name", "Broken"}, {"sha256", 42}});
    // There is no WHERE clause, which is enough here because this test has stored a single scan.
    machine.store->connection().execute("UPDATE system_scans SET scan_response = ?", {stored.dump()});
    bool built = false;
    // The factory exists only to note that it was reached. The entries must be refused before that
    // point, so returning null is never put to use.
    page->make_update_worker = [&](Database*, std::vector<UpdateRecord>, APIClient*, std::int64_t) {
        built = true;
        return nullptr;
    };
    Broadcasts broadcasts;
    results_of(*page)->update_all_button()->click();
    EXPECT_FALSE(built);
    EXPECT_EQ(page->view(), View::Results);
    EXPECT_TRUE(broadcasts.paired());
    ASSERT_EQ(broadcasts.errors.size(), 1u);
    EXPECT_EQ(broadcasts.errors[0]["title"], "Driver Update Error");
    const std::string entry = "update entry " + std::to_string(stored.size()) + " refused: 'sha256' is not text";
    EXPECT_TRUE(broadcasts.errors[0]["message"].toString().contains(QString::fromStdString(entry)))
        << broadcasts.errors[0]["message"].toString().toStdString();
    // Both log tables must be empty: a refused run may not leave the trace of one that had
    // started.
    EXPECT_TRUE(machine.store->connection().query("SELECT status FROM driver_update_logs").empty());
    EXPECT_TRUE(machine.store->connection().query("SELECT scan_id FROM system_update_logs").empty());
}

TEST(ScanPageUpdates, QuickUpdateOnTheCardGoesToThePageOnceAndClosesTheCard) {
    ScanMachine machine;
    std::vector<json> asked;
    // The hook takes the request in place of a real update, so the test can count how often the
    // card passes it on.
    ScanPage::set_update_hook([&](ScanPage&, const json* row) { asked.push_back(row ? *row : json()); });
    auto page = machine.page();
    ASSERT_TRUE(ScanMachine::settles(*page));
    test::clear_quit_request();
    page->resize(1100, 640);
    DriverItem* row = results_of(*page)->rows().front();
    ASSERT_TRUE(row->is_outdated);
    QTest::mouseClick(row->name_label(), Qt::LeftButton);
    // The popup is held as a general pointer; the cast gives null if the click opened anything
    // other than the driver card.
    auto* card = qobject_cast<DriverInfoModal*>(row->popup.data());
    ASSERT_NE(card, nullptr);
    // Queued before the click because the click blocks inside the notice's own event loop; this
    // timer then fires in that loop, waits for the dialog and accepts it with Return. A key press
    // placed after the click would come too late. Using the card as context cancels the timer if
    // the card is destroyed.
    QTimer::singleShot(0, card, [] {
        ASSERT_TRUE(wait_until([] { return QApplication::activeModalWidget() != nullptr; }));
        QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return);
    });
    card->quick_update_btn->click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], row->driver_data);
    EXPECT_FALSE(card->isVisible());
    // Quick Update has only hidden the card, so the test deletes it itself.
    delete card;
    ScanPage::set_update_hook({});
}

// Update All and a row's Update ask the notice each time and go on only once it is accepted.
TEST(ScanPageUpdates, UpdateAllAndARowsUpdateAskTheNoticeFirst) {
    ScanMachine machine;
    std::vector<json> asked;
    ScanPage::set_update_hook([&](ScanPage&, const json* row) { asked.push_back(row ? *row : json()); });
    int notices = 0;
    // Captured by reference, so one opener can decline the first two notices and accept the next
    // two.
    bool accept = false;
    DriverItem::set_detail_opener({nullptr, [&](QWidget*) {
                                       ++notices;
                                       return accept;
                                   }});
    auto page = machine.page();
    ASSERT_TRUE(ScanMachine::settles(*page));
    OutdatedDriversView* list = results_of(*page);
    DriverItem* row = list->rows().front();
    ASSERT_TRUE(row->is_outdated);
    list->update_all_button()->click();
    row->update_button()->click();
    EXPECT_EQ(notices, 2);
    EXPECT_TRUE(asked.empty()) << "declined";
    accept = true;
    list->update_all_button()->click();
    row->update_button()->click();
    EXPECT_EQ(notices, 4) << "a new notice each time";
    // Update All arrives as a null json because it names no row, while the row's button sends its
    // record. The order follows the two clicks, and nothing is left over from the declined ones.
    EXPECT_EQ(asked, (std::vector<json>{json(), row->driver_data}));
    DriverItem::set_detail_opener({});
    ScanPage::set_update_hook({});
}

// Sends a run's signals as the real worker does, holding at each gate until
// the test has looked; the last backup numbers are sent right before the
// switch, so they are still queued when the download view comes.
class StandInWorker : public DriverUpdateWorker {
public:
    using DriverUpdateWorker::DriverUpdateWorker;
    // The semaphores start at 0, so each acquire blocks until the test releases that gate. They
    // can be neither copied nor moved; the temporaries in the braces initialise the elements in
    // place.
    std::binary_semaphore gates[3]{std::binary_semaphore(0), std::binary_semaphore(0), std::binary_semaphore(0)};

protected:
    void work() override {
        // The markup is there to be shown literally: the console must later contain the tags as
        // text and not a bold A.
        emit log_signal("backing up <b>A</b>", "info");
        emit total_progress_signal(0, 2);
        emit current_driver_signal("Exporting: A");
        emit current_progress_signal(25);
        emit current_progress_signal(100);
        emit total_progress_signal(1, 2);
        emit current_driver_signal("Compressing backup archive...");
        emit current_progress_signal(100);
        // Two of two steps makes the 100% the test waits for. It comes last before the gate, so
        // seeing it means the earlier backup signals have been handled.
        emit total_progress_signal(2, 2);
        gates[0].acquire();
        // These two are meant to arrive just ahead of the switch. If the download view picked them
        // up, its item would read "late backup text" and its total 100% instead of 33%.
        emit current_driver_signal("late backup text");
        emit total_progress_signal(7, 7);
        emit switch_to_download_signal(updates);
        emit total_progress_signal(0, 3);
        emit current_driver_signal("2 drivers: A, B");
        emit current_progress_signal(47);
        // One of three steps gives 33%. The task value of 47 was sent earlier and must survive
        // both this signal and the change of driver name after it.
        emit total_progress_signal(1, 3);
        emit current_driver_signal("B");
        gates[1].acquire();
        emit log_signal("downloads done", "success");
        emit switch_to_install_signal(updates);
        emit total_progress_signal(0, 2);
        emit current_driver_signal("Creating System Restore Point...");
        emit current_progress_signal(5);
        emit current_driver_signal("A");
        emit current_progress_signal(10);
        emit current_progress_signal(30);
        emit total_progress_signal(1, 2);
        emit current_driver_signal("B");
        emit current_progress_signal(10);
        emit current_progress_signal(30);
        // The total reaches 100% while the last task stays at 30, so the test can tell whether the
        // two bars are mixed up.
        emit total_progress_signal(2, 2);
        emit log_signal("B failed", "error");
        gates[2].acquire();
        emit finished_signal(UpdateSummary{2, 2, 0, 1, 1, std::vector<FailedUpdate>{}});
    }
};

// Labels and bar values are kept apart because they need not agree: in the download step the task
// label says 47% while its bar stays at 0.
struct StepState {
    const char* view;
    QString item, task_label, total_label;
    int task_bar, total_bar;
};

// Waits for the view, the item and the total label, then lets the event queue run on before
// comparing all the fields, so a late signal that overwrites something is noticed. An ASSERT here
// returns from this helper only; the calling test goes on.
void expect_step(ScanPage& page, const StepState& want) {
    SCOPED_TRACE(want.view);
    ASSERT_TRUE(wait_until(
        [&] {
            UpdateStepView* v = page.current_step_view();
            return v && std::string(v->metaObject()->className()) == want.view &&
                   v->current_driver_label->text() == want.item && v->total_percent_label->text() == want.total_label;
        },
        60000))
        << (page.current_step_view() ? page.current_step_view()->current_driver_label->text().toStdString() : "");
    test::pump_for(50);  // nothing else that was queued changes it
    // Read again after the events have run, because the page may have replaced the view in the
    // meantime.
    UpdateStepView* v = page.current_step_view();
    EXPECT_EQ(v->current_driver_label->text(), want.item);
    EXPECT_EQ(v->task_percent_label->text(), want.task_label);
    EXPECT_EQ(v->current_progress->value(), want.task_bar);
    EXPECT_EQ(v->total_percent_label->text(), want.total_label);
    EXPECT_EQ(v->total_progress->value(), want.total_bar);
}

TEST(ScanPageUpdates, AStandInWorkerDrivesEachStepViewToItsEndAndLateProgressStaysWithItsView) {
    ScanMachine machine;
    auto page = machine.page();
    ASSERT_TRUE(ScanMachine::settles(*page));
    page->timing.success_delay_ms = 20;
    StandInWorker* stand_in = nullptr;
    page->make_update_worker = [&](Database* db, std::vector<UpdateRecord> updates, APIClient* client,
                                   std::int64_t scan_id) {
        // Keeps a borrowed pointer for the gates while the page receives the same worker. The
        // pointer is not touched again after the last gate opens, since the worker may finish and
        // go from then on.
        return stand_in = new StandInWorker(db, std::move(updates), client, scan_id);
    };
    Broadcasts broadcasts;
    // Calls the page directly, passing by the button and its notice; that is why no overlay signal
    // is expected at the end.
    page->start_update_driver({});
    ASSERT_NE(stand_in, nullptr);
    expect_step(*page, {"quorvane::BackupDriversView", "Compressing backup archive...", "100%", "100%", 100, 100});
    stand_in->gates[0].release();
    // Gate 0 is open and gate 1 still shut, so the run is held in the download step and these
    // values cannot move on while they are compared.
    expect_step(*page, {"quorvane::DownloadDriversView", "Downloading: B", "47%", "33%", 0, 33});
    stand_in->gates[1].release();
    expect_step(*page, {"quorvane::InstallDriversView", "Installing: B", "30%", "100%", 30, 100});

    QTextDocument* log = page->persistent_console()->console->document();
    // One line was logged in each of the three steps. Finding all three in order shows that the
    // console is kept when the step view changes.
    ASSERT_EQ(log->blockCount(), 3);
    EXPECT_EQ(log->findBlockByNumber(0).text(), "> backing up <b>A</b>");
    EXPECT_EQ(log->findBlockByNumber(1).text(), "> downloads done");
    EXPECT_EQ(log->findBlockByNumber(2).text(), "> B failed");
    // The colour is read from the first piece of text in the line, so an error has to be coloured
    // from its beginning.
    EXPECT_EQ(log->findBlockByNumber(2).begin().fragment().charFormat().foreground().color(), QColor("#ef4444"));

    stand_in->gates[2].release();
    ASSERT_TRUE(wait_until([&] { return page->view() == View::UpdateResult; }, 60000));
    InstallSuccessView* result = result_of(*page);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->finish_btn->text(), "Back to Scan Results");
    // No package asked for a restart in this run, so the button must not exist at all, not merely
    // be hidden.
    EXPECT_EQ(result->restart_btn, nullptr);
    EXPECT_TRUE(broadcasts.busy.empty()) << "no overlay was asked for here, so none is taken off";
}

// The restore point an update run makes is the newest one the Restore Point tab lists.
TEST(ScanPageUpdates, TheRunsRestorePointIsListedByTheRestorePointTab) {
    ScanMachine machine;
    ASSERT_TRUE(machine.enrolled);
    NoticesAccepted notices;
    auto page = machine.page();
    make_quick(*page);
    ASSERT_TRUE(ScanMachine::settles(*page));
    results_of(*page)->update_all_button()->click();
    run_to_result(*page);
    ASSERT_EQ(page->view(), View::UpdateResult);

    RestorePointSettings tab(machine.store.get());
    // The tab works on the machine's store through a plain pointer; being declared later, it is
    // destroyed before the machine.
    tab.start_loading();
    // Both conditions are needed: no running load could also mean that none has begun, and rows
    // alone could be read while a load is still going on.
    ASSERT_TRUE(wait_until([&] { return tab.running_loads() == 0 && tab.table->rowCount() > 0; }, 30000));
    // The run installed several drivers, yet one row is expected: the restore point is made once
    // per run and not once per driver.
    ASSERT_EQ(tab.table->rowCount(), 1);
    EXPECT_EQ(tab.table->item(0, 1)->text(), "Quorvane");
    EXPECT_EQ(tab.table->item(0, 2)->text(), "Modify Settings");
    // Today's date goes through formatDateTime without its time part, and only the beginning of
    // the cell is compared, because the time after the comma cannot be known in advance.
    const QString today = QString::fromStdString(formatDateTime(get_currrent_date("%Y-%m-%d"), false));
    EXPECT_TRUE(tab.table->item(0, 0)->text().startsWith(today + ", ")) << tab.table->item(0, 0)->text().toStdString();
}

}  // namespace
}  // namespace quorvane
