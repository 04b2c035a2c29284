// The program's own update from the main window against the reference backend:
// check, release notes, download, digest, and a real installer program started.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <sys/stat.h>

#include "app/main_window.h"
#include "app/dialog_title_bar.h"
#include "app/program_update.h"
#include "app/release_notes_dialog.h"
#include "app/update_dialog.h"
#include "base/app_state.h"
#include "base/text.h"
#include "core/database/database.h"
#include "support/child_process.h"
#include "support/scoped_env.h"
#include "support/sim_root.h"
#include "update_fixture.h"
#include "window_fixture.h"

namespace quorvane {
namespace {

using nlohmann::json;
using test::wait_until;

// Members are destroyed in reverse order of declaration, so the window goes first, while the
// backend it talks to, the environment and the temporary folders still exist. Keep `window` last
// and the folders ahead of whatever uses them.
class UpdateEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        test::qt_app();
        test::clear_quit_request();
        std::filesystem::create_directories(dir / "Temp");
        env.set("TEMP", (dir / "Temp").string());
        // The marker sits beside Temp, not in it, so its presence depends only on the installer
        // having run and not on what happens to the download folder.
        env.set("QRVN_TEST_INSTALLER_MARKER", (dir / "ran").string());
    }
    // A backend on `catalogue` and a loaded main window enrolled with it.
    void start(const std::string& catalogue) {
        backend = std::make_unique<test::BackendProcess>(std::vector<std::string>{"--catalogue", catalogue});
        ShellSetup setup;
        setup.store.db_path = dir / "system.bin";
        setup.api_base = backend->client_base();
        setup.ca_bundle = backend->ca_bundle();
        {
            // Not a first run: no consent dialog over the update dialogs.
            Database store(setup.store);
            // Written and closed before the window is constructed on the same `db_path`, so the
            // window already finds the flag when it starts.
            store.set_bool(AppDbSettings::FIRST_RUN, false);
            store.close();
        }
        window = std::make_unique<Vantrelle>(false, std::nullopt, setup);
        window->show();
        window->run_startup_checks();  // enrols the machine, so the check is signed
        // Both conditions are needed: a window can be loaded while its startup chain still runs,
        // and the tests count requests and open dialogs from a settled state.
        ASSERT_TRUE(wait_until([&] { return window->is_loaded() && !window->startup_chain_running(); }, 20000));
    }
    // The probe installer, its digest sent as a server might: upper case, blanks around.
    std::string probe_catalogue() const {
        // The base entry has no `sha256_checksum`, so the override adds one. The padding and upper
        // case mean a plain string comparison with a lower-case digest would refuse this download.
        return test::write_release_catalogue(catalogue_dir, INSTALLER,
                                             {{"sha256_checksum", "  " + upper(sha256_hex(INSTALLER)) + "\t"}});
    }
    // Opens the update dialog, chooses the download in the release notes and waits for Install Now.
    UpdateDialog* run_to_install_now(QString& notes_text) {
        // The release notes run their own event loop, so code after the call that opened them
        // can't click their button. A timer still fires inside that loop and does it from there.
        QTimer notes_timer;
        QObject::connect(&notes_timer, &QTimer::timeout, [&] {
            UpdateDialog* dialog = window->update_dialog();
            if (!dialog || !dialog->release_notes() || !dialog->release_notes()->isVisible()) return;
            // Stopped before the click, so that no further tick can read or click the notes while
            // they close.
            notes_timer.stop();
            notes_text = dialog->release_notes()->release_notes_box->toPlainText();
            dialog->release_notes()->primary_button->click();
        });
        // Started before the request, so the notes are answered whether they open inside
        // `open_check_updates()` or later, during the wait below.
        notes_timer.start(10);
        window->open_check_updates();
        UpdateDialog* dialog = window->update_dialog();
        // The ASSERT macros need a function returning void, hence EXPECT and an explicit null
        // return. Callers assert on the pointer before they use it.
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return nullptr;
        EXPECT_TRUE(wait_until([&] { return dialog->primary_button->text() == "Install Now"; }, 20000))
            << dialog->status_label->text().toStdString();
        return dialog;
    }
    // Counts exact matches over the backend's whole request list, so numbers add up within a test:
    // a second check makes the count 2, not 1 again.
    int requests_to(const std::string& target) const {
        int n = 0;
        for (const auto& r : backend->requests()) n += r["target"] == target;
        return n;
    }
    // A null level or message is read as an empty string, so a row without a level is skipped and
    // an INFO row without a message yields "".
    std::vector<std::string> info_events() const {
        std::vector<std::string> events;
        for (auto& row : window->database->fetch_pending_logs({"error_message", "log_level"}, "system_logs"))
            if (sql_text(row["log_level"]).value_or("") == "INFO")
                events.push_back(sql_text(row["error_message"]).value_or(""));
        return events;
    }

    // Read once during static initialisation and shared by the tests, so the bytes served and the
    // digest announced for them come from the same string.
    static inline const std::string INSTALLER = test::read_file(test::helper_path("installer_probe"));
    test::TempDir dir;
    test::TempDir catalogue_dir;
    std::unique_ptr<test::BackendProcess> backend;
    test::ScopedEnv env;  // the downloads' temporary folder and the installer's marker
    std::unique_ptr<Vantrelle> window;
};

TEST_F(UpdateEndToEnd, FromCheckToAStartedInstaller) {
    start(probe_catalogue());
    QString notes_text;
    // A second request while the check runs.
    QTimer::singleShot(0, [&] { window->open_check_updates(); });
    UpdateDialog* dialog = run_to_install_now(notes_text);
    ASSERT_NE(dialog, nullptr);
    // Attached before Install Now is clicked, since a spy records only signals emitted after its
    // creation.
    QSignalSpy finished(dialog, &QDialog::finished);
    EXPECT_EQ(window->update_dialog(), dialog) << "a second request raises the same dialog";
    EXPECT_EQ(requests_to("/api/client/check-update"), 1) << "the second request started no check";
    // The catalogue's "2026-12-15T09:00:00Z" is shown as day-month-year without the time,
    // 15-12-2026.
    EXPECT_EQ(notes_text.toStdString(),
              "Your Version: 1.0.0\nNew Version: 1.1.0\nReleased: 15-12-2026\n\nRelease Notes:\nFaster scans.\nFewer "
              "restarts.");
    EXPECT_EQ(dialog->status_label->text(), "Version 1.1.0 downloaded and ready to install.");
    EXPECT_EQ(dialog->progress_bar->value(), 100);

    // Copied out now, because the path is needed again after the dialog has ended.
    const std::filesystem::path installer = dialog->installer_path().toStdString();
    EXPECT_EQ(installer.filename(), "update_installer_1.1.0.exe");
    // Two parents up is Temp, so the download has a folder of its own in between. That folder is
    // what the permission check looks at.
    EXPECT_EQ(installer.parent_path().parent_path(), dir / "Temp");
    struct stat st {};
    ASSERT_EQ(::stat(installer.parent_path().c_str(), &st), 0);
    // The mask drops the file type bits. 0700 leaves access to the owner alone, so other users
    // can't swap the installer before it starts.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const auto events = info_events();
    EXPECT_NE(std::find(events.begin(), events.end(), "Update 1.1.0 downloaded successfully."), events.end());

    dialog->primary_button->click();
    ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(dir / "ran"); }, 10000));
    // The marker can exist before its text is written, so the content gets a wait of its own
    // instead of a single read.
    ASSERT_TRUE(wait_until([&] { return test::read_file(dir / "ran") == "started with 0 argument(s)\n"; }));
    ASSERT_EQ(finished.count(), 1);
    // The first index picks the recorded signal, the second its argument, which is the dialog's
    // result code.
    EXPECT_EQ(finished.at(0).at(0).toInt(), QDialog::Accepted);
    EXPECT_EQ(window->update_dialog(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(installer)) << "the started installer's file stays";

    // The next request is a fresh dialog with a fresh check. Its answer may come while
    // the test waits, and its release notes then run their own loop: "Later" ends them.
    QTimer later_timer;
    QObject::connect(&later_timer, &QTimer::timeout, [&] {
        UpdateDialog* next = window->update_dialog();
        if (next && next->release_notes() && next->release_notes()->isVisible())
            next->release_notes()->secondary_button->click();
    });
    // Must run before the next request: unanswered notes would hold their loop and the waits below
    // could not finish.
    later_timer.start(10);
    window->open_check_updates();
    ASSERT_NE(window->update_dialog(), nullptr);
    EXPECT_NE(window->update_dialog(), dialog);
    ASSERT_TRUE(wait_until([&] { return requests_to("/api/client/check-update") == 2; }));
    ASSERT_TRUE(wait_until([&] { return window->update_dialog() == nullptr; }, 20000))
        << "the second check's notes were declined and its dialog ended";
}

TEST_F(UpdateEndToEnd, ADownloadLeftUninstalledGoesWithTheDialog) {
    start(probe_catalogue());
    QString notes_text;
    UpdateDialog* dialog = run_to_install_now(notes_text);
    ASSERT_NE(dialog, nullptr);
    // Taken while the dialog is open, since closing it removes the folder and ends the dialog.
    const std::filesystem::path folder = std::filesystem::path(dialog->installer_path().toStdString()).parent_path();
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    dialog->title_bar->close_btn->click();
    EXPECT_EQ(window->update_dialog(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(folder));
    // No marker means that closing did not start the installer on its way out.
    EXPECT_FALSE(std::filesystem::exists(dir / "ran"));
}

// What the run script offers: the sample catalogue's release and its script installer.
TEST_F(UpdateEndToEnd, TheSampleReleaseInstallsOnTheSimulatedMachine) {
    start((std::filesystem::path(test::SimRoot::sample_machine_file()).parent_path() / "sample_catalogue").string());
    QString notes_text;
    UpdateDialog* dialog = run_to_install_now(notes_text);
    ASSERT_NE(dialog, nullptr);
    // Only fragments are compared, so the sample's notes can grow without breaking this test;
    // `indexOf` gives -1 when the text is absent.
    EXPECT_NE(notes_text.indexOf("New Version: 1.1.0\nReleased: 15-12-2026"), -1) << notes_text.toStdString();
    EXPECT_NE(notes_text.indexOf("- Scans finish faster"), -1);
    QSignalSpy finished(dialog, &QDialog::finished);
    dialog->primary_button->click();
    // The log is looked for in the folder that SetUp put into TEMP, so it also shows that the
    // started script received that environment.
    const auto log = dir / "Temp" / "quorvane-sample-installer.log";
    ASSERT_TRUE(wait_until(
        [&] { return test::read_file(log).find("Quorvane 1.1.0 sample installer started") != std::string::npos; },
        10000));
    EXPECT_EQ(finished.count(), 1);
}

// The backend offers the running version (by a higher version code), then answers with no JSON.
TEST_F(UpdateEndToEnd, NeitherTheRunningVersionNorAnAnswerThatIsNoJsonIsShownAsAnUpdate) {
    // Only the version is overridden. The code stays 110, so the entry still counts as a release
    // on offer while its name equals the running 1.0.0.
    start(test::write_release_catalogue(catalogue_dir, INSTALLER, {{"version", "1.0.0"}}));
    const struct {
        json fault;  // null: the catalogue's answer
        QString label;
        bool retry;
    } cases[] = {
        {nullptr, "You're already on the latest version.", false},
        {{{"mode", "garbage"}}, "Invalid response from server", true},
    };
    // The order matters: the first case needs the catalogue's own answer, so it runs before a
    // fault is armed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        if (!c.fault.is_null()) {
            // The cases are const, so the path is added to a copy.
            json fault = c.fault;
            fault["path"] = "/api/client/check-update";
            backend->arm_fault(fault);
        }
        window->open_check_updates();
        UpdateDialog* dialog = window->update_dialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(wait_until([&] { return dialog->status_label->text() == c.label; }, 20000))
            << dialog->status_label->text().toStdString();
        EXPECT_EQ(dialog->release_notes(), nullptr);
        // `isVisibleTo` asks whether the button is hidden relative to the dialog, whatever the
        // state of the dialog itself.
        EXPECT_EQ(dialog->primary_button->isVisibleTo(dialog), c.retry);
        // Ends this dialog, because a request made while one is open raises it and starts no new
        // check.
        dialog->secondary_button->click();
    }
    EXPECT_EQ(requests_to("/downloads/" + test::INSTALLER_NAME), 0);
}

TEST_F(UpdateEndToEnd, QuittingRightAfterCancellingASlowCheckEndsCleanly) {
    start(probe_catalogue());
    backend->arm_fault({{"path", "/api/client/check-update"}, {"mode", "slow"}, {"delay_ms", 3000}});
    window->open_check_updates();
    UpdateDialog* dialog = window->update_dialog();
    ASSERT_NE(dialog, nullptr);
    // Cancelling only after the backend has recorded the request puts the check inside its 3000 ms
    // delay, not ahead of it.
    ASSERT_TRUE(wait_until([&] { return requests_to("/api/client/check-update") == 1; }));
    QSignalSpy finished(dialog, &QDialog::finished);
    dialog->secondary_button->click();
    // No wait precedes this: the cancel ends the dialog within the click, without joining the
    // worker.
    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(dialog->worker_running()) << "the check is still inside its backend call";

    // The window waits for the update thread before its client goes.
    window.reset();
    // Zero straight after the reset shows that the window's destruction waited for the thread and
    // did not leave it running.
    EXPECT_EQ(running_worker_threads(), 0);
    test::pump_for(200);  // what the check still had queued reaches no gone window
}

}  // namespace
}  // namespace quorvane
