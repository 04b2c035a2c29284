// The update dialog's states with workers that answer what each case needs,
// the release notes dialog and the dialogs' title bar, as real widgets offscreen.

#include "app/update_dialog.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <sys/stat.h>

#include "app/dialog_title_bar.h"
#include "app/release_notes_dialog.h"
#include "base/digest.h"
#include "core/api_client.h"
#include "core/memory_client_store.h"
#include "fake_update_worker.h"
#include "support/temp_dir.h"
#include "ui/message_box.h"
#include "window_fixture.h"

namespace quorvane {
namespace {

using test::wait_until;

// What one fake worker will report. `held` is the starting value of the flag given to it; a test
// sets it when the check or download must still be running while the test acts.
struct Answer {
    bool ok = false;
    QVariantMap result;
    bool held = false;
};

// The update's metadata as a successful check reports it. The default checksum serves the tests
// that never get as far as comparing a file; the test that writes a real installer passes the true
// one.
QVariantMap record(bool mandatory, const QString& checksum = "0000") {
    return {{"version", "1.1.0"},          {"download_url", "https://dl.example/setup.exe"},
            {"sha256_checksum", checksum}, {"is_mandatory", mandatory},
            {"release_notes", "Faster."},  {"release_date", "2026-12-15"}};
}

// Clicks `button` on the first visible widget of type T once it shows (inside its exec()).
template <class T>
void when_shown(std::function<void(T*)> act) {
    // An exec() blocks the code that called it, so the action has to come from a timer that runs
    // inside that nested loop. The timer has no parent and lives until the widget shows, so
    // whatever `act` captures by reference must live that long too.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<T*>(w); found && found->isVisible()) {
                // Stopped before the action runs: the action may spin the event loop again, and a
                // live timer would then find the same widget and act twice.
                timer->stop();
                timer->deleteLater();
                act(found);
                return;
            }
        }
    });
    timer->start(10);
}

// A test fills the two answer lists, and make() builds a real dialog whose workers come from
// next(), one answer each. `spy` records how the dialog finished, and the counters and requests
// show which workers it asked for. The factories capture the fixture, so a dialog must not outlive
// it; the tests keep theirs in a local variable.
class UpdateDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::qt_app();
        test::clear_quit_request();
    }

    std::unique_ptr<UpdateDialog> make() {
        UpdateWorkers workers;
        workers.check = [this] { return next(checks, check_answers); };
        workers.download = [this](const QVariantMap& meta, bool mandatory) {
            // Noted before the worker exists, so a test can compare what the dialog passed on for
            // a first download and for a retry.
            download_requests.push_back({meta, mandatory});
            return next(downloads, download_answers);
        };
        auto dialog = std::make_unique<UpdateDialog>(client, 100, nullptr, nullptr, std::move(workers));
        // Attached before show(), so that a finish during or after it is counted.
        spy = std::make_unique<QSignalSpy>(dialog.get(), &QDialog::finished);
        dialog->show();
        return dialog;
    }
    UpdateWorker* next(int& count, std::vector<Answer>& answers) {
        // The last answer repeats once the list is used up: with two answers, calls one to four
        // take index 0, 1, 1, 1. With an empty list at() throws, so a worker that a test did not
        // plan for does not pass unnoticed.
        const Answer answer = answers.at(std::min<size_t>(count++, answers.size() - 1));
        // A new flag for each worker; the fixture keeps only the latest one.
        hold = std::make_shared<std::atomic<bool>>(answer.held);
        return new test::FakeWorker(answer.ok, answer.result, hold);
    }
    // Exactly one finished signal with this result; a dialog that finishes twice fails the check.
    bool ended_with(int result) const { return spy->count() == 1 && spy->at(0).at(0).toInt() == result; }
    // Accepts the release notes and waits for the download to be reported. Call it right after
    // make(), before events run, because the click must be armed by the time the notes block in
    // their own loop.
    void ready_to_install(UpdateDialog& dialog) {
        when_shown<ReleaseNotesDialog>([](ReleaseNotesDialog* notes) { notes->primary_button->click(); });
        ASSERT_TRUE(wait_until([&] { return dialog.primary_button->text() == "Install Now"; }));
    }
    // Every message box that comes up: its title and text, closed with OK.
    void note_boxes() {
        // Owned by `guard`, so it stops with the fixture. Unlike when_shown() it keeps running
        // after the first box, which lets one test collect several.
        auto* timer = new QTimer(guard.get());
        QObject::connect(timer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<AppMessageBox*>(w);
                if (!box || !box->isVisible()) continue;
                boxes.push_back({box->title_label()->text(), box->message_label()->text()});
                box->ok_button()->click();
            }
        });
        timer->start(10);
    }

    test::MemoryClientStore store;
    APIClient client{"https://127.0.0.1:9/api/client", store};
    std::vector<Answer> check_answers;
    std::vector<Answer> download_answers;
    int checks = 0, downloads = 0;
    std::vector<std::pair<QVariantMap, bool>> download_requests;
    std::shared_ptr<std::atomic<bool>> hold;
    std::unique_ptr<QSignalSpy> spy;
    std::unique_ptr<QObject> guard = std::make_unique<QObject>();
    std::vector<std::pair<QString, QString>> boxes;
    test::TempDir dir;
};

// All four checks answer "not ok", and the result map decides what that means: up_to_date fills
// the bar and hides Retry, an error text is shown as it is, and an empty map falls back to a
// general sentence.
TEST_F(UpdateDialogTest, CheckResultsSetLabelProgressAndButtons) {
    const struct {
        const char* name;
        Answer answer;
        QString label;
        int progress;
        bool retry;
    } cases[] = {
        {"up to date", {false, {{"up_to_date", true}}}, "You're already on the latest version.", 100, false},
        {"backend unreachable", {false, {{"error", "Server not reachable"}}}, "Server not reachable", 0, true},
        {"failure without a text", {false, {}}, "Something went wrong while checking for updates.", 0, true},
        {"markup stays text", {false, {{"error", "<b>down</b>"}}}, "<b>down</b>", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // next() picks the answer by this count, so without the reset every case after the first
        // would start on an answer further down its list.
        checks = 0;
        // The second answer is used only where Retry is clicked.
        check_answers = {c.answer, {false, {{"up_to_date", true}}}};
        auto dialog = make();
        EXPECT_EQ(dialog->windowTitle(), "Check for Updates");
        EXPECT_EQ(dialog->size(), QSize(420, 200));
        // The button turning to "Close" marks the end of the check; the label and bar are read
        // only after that.
        ASSERT_TRUE(wait_until([&] { return dialog->secondary_button->text() == "Close"; }));
        EXPECT_EQ(dialog->status_label->text(), c.label);
        // The text may come from the server, so markup in it must appear as typed and not be
        // rendered.
        EXPECT_EQ(dialog->status_label->textFormat(), Qt::PlainText);
        EXPECT_EQ(dialog->progress_bar->value(), c.progress);
        EXPECT_EQ(dialog->primary_button->isVisible(), c.retry);
        if (c.retry) {
            EXPECT_EQ(dialog->primary_button->text(), "Retry");
            dialog->primary_button->click();
            // Read straight after the click, without running events: the new worker is asked for
            // within the click itself.
            EXPECT_EQ(checks, 2) << "Retry starts a new worker";
            ASSERT_TRUE(wait_until([&] { return dialog->progress_bar->value() == 100; }));
            EXPECT_FALSE(dialog->primary_button->isVisible());
        }
        dialog->secondary_button->click();
        EXPECT_TRUE(ended_with(QDialog::Rejected));
        EXPECT_FALSE(dialog->isVisible());
    }
}

TEST_F(UpdateDialogTest, DecliningAnOptionalUpdateEndsTheDialog) {
    check_answers = {{true, record(false)}};
    UpdateDialog* shown = nullptr;
    bool was_hidden = false;
    when_shown<ReleaseNotesDialog>([&](ReleaseNotesDialog* notes) {
        // `shown` is set only after make() returns, and the callback reads it later through the
        // reference. The update dialog is expected to be hidden while the release notes are up.
        was_hidden = shown && !shown->isVisible();
        notes->secondary_button->click();
    });
    auto dialog = make();
    shown = dialog.get();
    ASSERT_TRUE(wait_until([&] { return spy->count() == 1; }));
    EXPECT_TRUE(was_hidden);
    EXPECT_TRUE(ended_with(QDialog::Rejected));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(downloads, 0);
    // An optional update leaves the title bar's close button in place; the mandatory case below
    // expects it hidden.
    EXPECT_FALSE(dialog->title_bar->close_btn->isHidden());
}

TEST_F(UpdateDialogTest, EscapeDuringTheCheckCancelsItAndEndsTheDialog) {
    // A successful check that is held open. Had it not been cancelled, its record would lead to
    // the release notes, which makes their absence at the end meaningful.
    check_answers = {{true, record(false), true}};
    auto dialog = make();
    ASSERT_TRUE(wait_until([&] { return dialog->status_label->text() == "Working..."; }));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(dialog.get(), &escape);
    EXPECT_TRUE(ended_with(QDialog::Rejected));
    EXPECT_TRUE(dialog->worker()->is_cancelled());
    // Whatever the check sent before it ended has arrived once its thread is gone.
    ASSERT_TRUE(wait_until([&] { return !dialog->worker_running(); }));
    // Signals from the worker's thread arrive as queued events. Delivering them now gives a late
    // result its chance to open the notes before the next line looks.
    QApplication::sendPostedEvents();
    EXPECT_FALSE(dialog->release_notes()) << "a cancelled check shows no release notes";
}

TEST_F(UpdateDialogTest, MandatoryUpdateCanOnlyBeLeftByDownloadingOrCancelling) {
    check_answers = {{true, record(true)}};
    // Held, so the download is still running while the close requests and then Cancel are tried.
    download_answers = {{true, {}, true}};
    bool notes_refused_close = false;
    when_shown<ReleaseNotesDialog>([&](ReleaseNotesDialog* notes) {
        notes->close();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(notes, &escape);
        // Still visible after both a close() and Escape, so only the download button leads on from
        // here.
        notes_refused_close = notes->isVisible();
        notes->primary_button->click();
    });
    auto dialog = make();
    ASSERT_TRUE(wait_until([&] { return downloads == 1 && dialog->isVisible(); }));
    EXPECT_TRUE(notes_refused_close);
    EXPECT_TRUE(download_requests.at(0).second) << "the worker is told the update is mandatory";
    EXPECT_TRUE(dialog->title_bar->close_btn->isHidden());
    EXPECT_FALSE(dialog->title_bar->close_btn->isEnabled());

    // Close requests, Escape included, are refused while nothing is downloaded...
    dialog->close();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(dialog.get(), &escape);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(spy->count(), 0);
    // A refused close must leave the download alone, not merely keep the window open.
    EXPECT_FALSE(dialog->worker()->is_cancelled());
    // ...but Cancel still ends the dialog and the download.
    EXPECT_EQ(dialog->secondary_button->text(), "Cancel");
    dialog->secondary_button->click();
    EXPECT_TRUE(ended_with(QDialog::Rejected));
    EXPECT_TRUE(dialog->worker()->is_cancelled());
}

TEST_F(UpdateDialogTest, MandatoryNotesEndedFromOutsideEndTheDialogRatherThanHideIt) {
    check_answers = {{true, record(true)}};
    // done() ends the notes directly, past the refusal that close() and Escape meet. The update
    // dialog is hidden at that point, so it has to finish; otherwise it would stay around unseen.
    when_shown<ReleaseNotesDialog>([](ReleaseNotesDialog* notes) { notes->done(QDialog::Rejected); });
    auto dialog = make();
    ASSERT_TRUE(wait_until([&] { return spy->count() == 1; }));
    EXPECT_TRUE(ended_with(QDialog::Rejected)) << "finished, so the window drops it";
    EXPECT_EQ(downloads, 0);
}

TEST_F(UpdateDialogTest, MandatoryUpdateReadyOffersOnlyInstallNowAndMayThenClose) {
    check_answers = {{true, record(true)}};
    // The path need not exist, since this test never clicks Install Now.
    download_answers = {{true, {{"version", "1.1.0"}, {"installer_path", "/nowhere/x.exe"}, {"is_mandatory", true}}}};
    auto dialog = make();
    ready_to_install(*dialog);
    EXPECT_EQ(dialog->status_label->text(), "Version 1.1.0 downloaded and ready to install.");
    EXPECT_FALSE(dialog->secondary_button->isVisible());
    EXPECT_TRUE(dialog->primary_button->isVisible());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(dialog.get(), &escape);
    // Escape was refused while the mandatory download was running; once the installer is ready,
    // the same key ends the dialog.
    EXPECT_TRUE(ended_with(QDialog::Rejected));
}

TEST_F(UpdateDialogTest, FailedDownloadOffersRetryDownload) {
    check_answers = {{true, record(false)}};
    // The first failure brings its own text, the second none, so the retry also shows the fallback
    // "Download failed."
    download_answers = {{false, {{"error", "The downloaded file failed verification. Please try again."}}},
                        {false, {}}};
    auto dialog = make();
    when_shown<ReleaseNotesDialog>([](ReleaseNotesDialog* notes) { notes->primary_button->click(); });
    ASSERT_TRUE(wait_until([&] { return dialog->primary_button->text() == "Retry Download"; }));
    EXPECT_EQ(dialog->status_label->text(), "The downloaded file failed verification. Please try again.");
    EXPECT_EQ(dialog->secondary_button->text(), "Close");
    EXPECT_EQ(dialog->progress_bar->value(), 0);
    dialog->primary_button->click();
    EXPECT_EQ(downloads, 2);
    // The retry goes out with the record from the earlier check, so the dialog has to keep it
    // after a failure.
    EXPECT_EQ(download_requests.at(1).first.value("download_url"), "https://dl.example/setup.exe");
    ASSERT_TRUE(wait_until([&] { return dialog->status_label->text() == "Download failed."; }));
    EXPECT_EQ(spy->count(), 0);
}

TEST_F(UpdateDialogTest, InstallNowWithoutTheFileOffersRetryDownload) {
    check_answers = {{true, record(false)}};
    // Reported as downloaded, but no such file is ever written to the temporary directory.
    download_answers = {{true, {{"version", "1.1.0"}, {"installer_path", (dir / "gone.exe").c_str()}}}};
    note_boxes();
    auto dialog = make();
    ready_to_install(*dialog);
    dialog->primary_button->click();
    // The box blocks inside the click until the timer closes it, so it is already noted when
    // click() returns.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, "Installer not found");
    EXPECT_EQ(boxes[0].second, "The downloaded installer could not be located. Please try downloading again.");
    EXPECT_EQ(dialog->primary_button->text(), "Retry Download");
    EXPECT_EQ(spy->count(), 0);
    dialog->primary_button->click();
    // The button really starts another download; next() repeats the only answer for it.
    EXPECT_EQ(downloads, 2);
}

TEST_F(UpdateDialogTest, AnInstallerThatCannotStartKeepsInstallNow) {
    const std::string bytes = "#!/bin/sh\nexit 0\n";
    const auto path = dir / "update_installer_1.1.0.exe";
    test::write_file(path, bytes);
    ::chmod(path.c_str(), 0600);  // not startable
    // The checksum matches the bytes on disk, so the start gets past the comparison and fails only
    // on the missing execute permission.
    check_answers = {{true, record(false, QString::fromStdString(sha256_hex(bytes)))}};
    download_answers = {{true, {{"version", "1.1.0"}, {"installer_path", path.c_str()}}}};
    note_boxes();
    auto dialog = make();
    ready_to_install(*dialog);
    dialog->primary_button->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, "Couldn't launch installer");
    EXPECT_EQ(boxes[0].second,
              "The installer downloaded but couldn't be started automatically: Permission denied\n\n"
              "You can try clicking 'Install Now' again.");
    // The file itself is still good, so the dialog offers another start and not another download.
    EXPECT_EQ(dialog->primary_button->text(), "Install Now");
    EXPECT_EQ(spy->count(), 0);

    // Bytes changed since the download are never run; only a new download helps.
    test::write_file(path, bytes + "echo changed\n");
    ::chmod(path.c_str(), 0700);
    // The file may now be executed but its bytes differ from the checksum, which leaves the
    // comparison as the only reason to refuse.
    dialog->primary_button->click();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[1].second.indexOf("no longer matches"), -1) << boxes[1].second.toStdString();
    EXPECT_EQ(dialog->primary_button->text(), "Retry Download");
    EXPECT_EQ(spy->count(), 0);
}

TEST(ReleaseNotesDialog, OptionalAndMandatoryForms) {
    test::qt_app();
    for (const bool mandatory : {false, true}) {
        SCOPED_TRACE(mandatory ? "mandatory" : "optional");
        ReleaseNotesDialog notes(record(mandatory));
        EXPECT_EQ(notes.windowTitle(), mandatory ? "Mandatory Update Required" : "Update Available");
        EXPECT_EQ(notes.title_bar->title->text(), "Update Available");
        EXPECT_EQ(notes.status_label->text(), mandatory ? "A mandatory update for Quorvane is required to continue."
                                                        : "A new version of Quorvane is available.");
        // The mandatory form has no second button at all: the pointer is null, not a hidden
        // widget, so code that uses it must check first.
        EXPECT_EQ(notes.secondary_button != nullptr, !mandatory);
        EXPECT_EQ(notes.title_bar->close_btn->isHidden(), mandatory);
        EXPECT_EQ(notes.primary_button->text(), "Download and Install");
        // The record supplies the new version, date and notes; the installed version comes from
        // the program. The date is turned from year-month-day into day-month-year.
        EXPECT_EQ(notes.release_notes_box->toPlainText(),
                  "Your Version: 1.0.0\nNew Version: 1.1.0\nReleased: 15-12-2026\n\nRelease Notes:\nFaster.");
        EXPECT_TRUE(notes.release_notes_box->isReadOnly());
        EXPECT_EQ(notes.size(), QSize(440, 350));
    }
    // Without the mandatory flag the update counts as optional, and without a release date the
    // text says "Unknown".
    ReleaseNotesDialog no_flag({{"version", "2"}});
    EXPECT_FALSE(no_flag.is_mandatory());
    EXPECT_NE(no_flag.release_notes_box->toPlainText().indexOf("Released: Unknown"), -1);
}

TEST(ReleaseNotesDialog, EachWayOutEndsWithItsAnswer) {
    test::qt_app();
    const struct {
        const char* name;
        bool mandatory;
        std::function<void(ReleaseNotesDialog&)> act;
        bool visible_after;
        // A value of -1 means that no finish is expected. It cannot be mistaken for a real result,
        // as QDialog's Rejected is 0 and Accepted is 1.
        int result;
        bool download;
    } cases[] = {
        {"Later", false, [](ReleaseNotesDialog& d) { d.secondary_button->click(); }, false, QDialog::Rejected, false},
        {"close button", false, [](ReleaseNotesDialog& d) { d.title_bar->close_btn->click(); }, false,
         QDialog::Rejected, false},
        {"mandatory close request", true, [](ReleaseNotesDialog& d) { d.close(); }, true, -1, false},
        {"mandatory download", true, [](ReleaseNotesDialog& d) { d.primary_button->click(); }, false, QDialog::Accepted,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseNotesDialog notes(record(c.mandatory));
        QSignalSpy finished(&notes, &QDialog::finished);
        notes.show();
        c.act(notes);
        EXPECT_EQ(notes.isVisible(), c.visible_after);
        if (c.result < 0) EXPECT_EQ(finished.count(), 0);
        else
            EXPECT_EQ(finished.value(0).value(0).toInt(), c.result);
        // The caller learns the choice from this flag, which is set only on the way out through
        // the download button.
        EXPECT_EQ(notes.should_download, c.download);
    }
}

TEST(ReleaseNotesDialog, ReleaseDateAndNotesAreShownAsText) {
    test::qt_app();
    // A full date is reordered and loses its time part, while text that is not a complete
    // year-month-day date is passed through unchanged.
    const struct {
        QVariant date;
        QString shown;
    } cases[] = {
        {"2024-03-15T08:30:00Z", "15-03-2024"},
        {"2024-03-15", "15-03-2024"},
        {"Unknown", "Unknown"},
        {QVariant(), "Unknown"},
        {"", ""},
        {"15 March 2024", "15 March 2024"},
        {"2024-03", "2024-03"},
    };
    for (const auto& c : cases) {
        QVariantMap meta{{"version", "2"}};
        // An invalid QVariant leaves the key out, which is a different case from an empty string:
        // the first shows "Unknown", the second stays empty.
        if (c.date.isValid()) meta["release_date"] = c.date;
        EXPECT_EQ(ReleaseNotesDialog::shown_release_date(meta), c.shown) << c.date.toString().toStdString();
    }
    ReleaseNotesDialog notes({{"release_notes", "<b>bold</b> & <i>more</i>"}});
    // The tags surviving in the plain text prove that the notes were inserted as text; rendered as
    // HTML, they would be gone.
    EXPECT_TRUE(notes.release_notes_box->toPlainText().endsWith("<b>bold</b> & <i>more</i>"));
}

TEST(DialogTitleBar, DragsFromItsEmptyPartOnly) {
    test::qt_app();
    QDialog dialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
    auto* bar = new DialogTitleBar(&dialog);
    dialog.resize(420, 200);
    bar->resize(420, 40);
    dialog.move(100, 100);
    dialog.show();
    ASSERT_TRUE(wait_until([&] { return dialog.isVisible(); }));
    // The pointer's screen position as the user moves it, whatever the dialog does.
    QPoint origin;
    // The global position is built from `origin`, which stays fixed during a case, so it does not
    // shift along when the dialog moves under the pointer.
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), QPointF(origin + at), button, held, Qt::NoModifier);
        QApplication::sendEvent(bar, &event);
    };
    // Inside the 420 by 40 bar but off the caption, unlike the next point, which is the middle of
    // the caption label.
    const QPoint empty(200, 20);
    const QPoint on_title = bar->title->geometry().center();
    const struct {
        const char* name;
        QPoint press;
        Qt::MouseButton button;
        // Sends a release of the right button while the left one is still held; the moves after it
        // must no longer drag the dialog.
        bool release_first;
        QPoint moved_by;
    } cases[] = {
        {"empty part", empty, Qt::LeftButton, false, {25, -10}},
        {"caption", on_title, Qt::LeftButton, false, {0, 0}},
        {"right button", empty, Qt::RightButton, false, {0, 0}},
        {"after a release", empty, Qt::LeftButton, true, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case really moves the dialog, so each case measures from where it starts, and
        // `origin` is taken anew for the same reason.
        const QPoint before = dialog.pos();
        origin = bar->mapToGlobal(QPoint(0, 0));
        send(QEvent::MouseButtonPress, c.press, c.button, c.button);
        if (c.release_first) send(QEvent::MouseButtonRelease, c.press, Qt::RightButton, Qt::LeftButton);
        send(QEvent::MouseMove, c.press + QPoint(10, -4), Qt::NoButton, Qt::LeftButton);
        // Both moves are measured from the press point, so the dialog must end up at (25, -10)
        // from its start. Adding the two together would give (35, -14).
        send(QEvent::MouseMove, c.press + QPoint(25, -10), Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(dialog.pos() - before, c.moved_by);
        send(QEvent::MouseButtonRelease, c.press, c.button, Qt::NoButton);
        // Holds in all the cases, including those where no drag ever began.
        EXPECT_FALSE(bar->is_pressing());
    }
    bar->set_mandatory(true);
    EXPECT_TRUE(bar->close_btn->isHidden());
    EXPECT_FALSE(bar->close_btn->isEnabled());
    // The mandatory state can be undone: the close button becomes both visible and enabled again.
    bar->set_mandatory(false);
    EXPECT_FALSE(bar->close_btn->isHidden());
    EXPECT_TRUE(bar->close_btn->isEnabled());
}

}  // namespace
}  // namespace quorvane
