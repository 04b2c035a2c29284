// The widgets of an update run, offscreen: the three step views, the console
// and the result view, fed the numbers and texts the update worker sends.
#include "pages/update_views.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <functional>
#include <memory>

#include "app/window_fixture.h"

namespace quorvane {
namespace {

using test::qt_app;

struct StepKind {
    const char* name;
    std::function<UpdateStepView*()> make;
    const char* title;
    const char* initial;
    const char* prefix;
    bool new_item_clears_label;
};

const StepKind STEP_KINDS[] = {
    {"backup", [] { return new BackupDriversView; }, "System Safety Backup",
     "Initializing target system drivers backup...", "", true},
    {"download", [] { return new DownloadDriversView; }, "Updating Drivers", "Preparing download...",
     "Downloading: ", false},
    {"install", [] { return new InstallDriversView; }, "Installing Drivers", "Initializing installation...",
     "Installing: ", true},
};

TEST(UpdateStepViews, StartAtZeroAndFollowTheirSlots) {
    qt_app();
    for (const StepKind& kind : STEP_KINDS) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<UpdateStepView> view(kind.make());
        EXPECT_EQ(view->title_label->text(), kind.title);
        EXPECT_EQ(view->current_driver_label->text(), kind.initial);
        for (QLabel* label : {view->task_percent_label, view->total_percent_label}) EXPECT_EQ(label->text(), "0%");
        for (QProgressBar* bar : {view->current_progress, view->total_progress}) EXPECT_EQ(bar->value(), 0);

        view->update_current_progress(47);
        EXPECT_EQ(view->current_progress->value(), 47);
        EXPECT_EQ(view->task_percent_label->text(), "47%");
        // Device and backend text is one plain line.
        view->set_current_driver(QStringLiteral("2 drivers: A, <b>B</b>\nC"));
        EXPECT_EQ(view->current_driver_label->text(), QString(kind.prefix) + "2 drivers: A, <b>B</b> C");
        EXPECT_EQ(view->current_driver_label->textFormat(), Qt::PlainText);
        EXPECT_EQ(view->current_progress->value(), 0);
        EXPECT_EQ(view->task_percent_label->text(), kind.new_item_clears_label ? "0%" : "47%");

        // Out of the bar's range: the label shows it, the bar keeps its value.
        view->update_current_progress(30);
        view->update_current_progress(130);
        EXPECT_EQ(view->task_percent_label->text(), "130%");
        EXPECT_EQ(view->current_progress->value(), 30);

        view->update_total_progress(2, 3);
        view->reset_progress();
        EXPECT_EQ(view->total_progress->value(), 0);
        EXPECT_EQ(view->total_percent_label->text(), "0%");
        EXPECT_EQ(view->task_percent_label->text(), "0%");
    }
}

TEST(UpdateStepViews, TotalPercentIsTheTruncatedShareWithinZeroToHundred) {
    qt_app();
    const struct {
        int current, total, percent;
    } cases[] = {{0, 4, 0},
                 {1, 3, 33},
                 {2, 3, 66},
                 {3, 3, 100},
                 {5, 3, 100},
                 {4, 3, 100},
                 {0, 0, 0},
                 {3, 0, 0},
                 {1, -2, 0},
                 {-1, 3, 0},
                 {2147483647, 2147483647, 100}};
    for (const StepKind& kind : STEP_KINDS) {
        std::unique_ptr<UpdateStepView> view(kind.make());
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(c.current) + "/" + std::to_string(c.total));
            view->update_total_progress(c.current, c.total);
            EXPECT_EQ(view->total_progress->value(), c.percent);
            EXPECT_EQ(view->total_percent_label->text(), QString::number(c.percent) + "%");
        }
    }
}

// The colour of each line, as the document holds it.
QColor line_color(const QTextEdit& box, int line) {
    const QTextBlock block = box.document()->findBlockByNumber(line);
    return block.begin().fragment().charFormat().foreground().color();
}

TEST(ConsoleLog, OneColouredPromptLinePerMessageInOrder) {
    qt_app();
    ConsoleLogWidget console;
    const struct {
        const char* level;
        const char* color;
    } cases[] = {{"info", "#94a3b8"},    {"success", "#10b981"}, {"warning", "#f59e0b"}, {"error", "#ef4444"},
                 {"SUCCESS", "#10b981"}, {"Error", "#ef4444"},   {"debug", "#e2e8f0"},   {"", "#e2e8f0"}};
    console.log(QStringLiteral("no level"));
    for (const auto& c : cases) console.log(QString("line ") + c.level, c.level);
    QTextDocument* doc = console.console->document();
    ASSERT_EQ(doc->blockCount(), 1 + static_cast<int>(std::size(cases))) << "no blank first line";
    EXPECT_EQ(doc->findBlockByNumber(0).text(), "> no level");
    EXPECT_EQ(line_color(*console.console, 0), QColor("#94a3b8"));
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].level);
        EXPECT_EQ(doc->findBlockByNumber(i + 1).text(), QString("> line ") + cases[i].level);
        EXPECT_EQ(line_color(*console.console, i + 1), QColor(cases[i].color));
    }
    EXPECT_TRUE(console.console->isReadOnly());
}

TEST(ConsoleLog, MessagesAreShownAsTextNeverAsMarkup) {
    qt_app();
    ConsoleLogWidget console;
    const struct {
        QString message;
        QString shown;
    } cases[] = {
        {"", "> "},
        {"first\nsecond\r\nthird", "> first second third"},
        {"<b>bold</b> &amp; <img src=\"file:///etc/passwd\">", "> <b>bold</b> &amp; <img src=\"file:///etc/passwd\">"},
        {"</span><span style='color: #ef4444;'>fake", "> </span><span style='color: #ef4444;'>fake"},
    };
    for (const auto& c : cases) console.log(c.message, "warning");
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].message.toStdString());
        EXPECT_EQ(console.console->document()->findBlockByNumber(i).text(), cases[i].shown);
        EXPECT_EQ(line_color(*console.console, i), QColor("#f59e0b"));
    }
    EXPECT_EQ(console.console->document()->blockCount(), static_cast<int>(std::size(cases)));
    for (QTextBlock block = console.console->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            EXPECT_FALSE(it.fragment().charFormat().isImageFormat()) << "no picture is asked for";
}

TEST(ConsoleLog, KeepsTheNewestLineInViewAfterTheUserScrolledUp) {
    qt_app();
    ConsoleLogWidget console;
    console.resize(700, 200);
    console.show();
    for (int i = 0; i < 40; ++i) console.log(QString("line %1").arg(i));
    QScrollBar* bar = console.console->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the lines outgrow the box";
    bar->setValue(0);
    console.log(QStringLiteral("newest"));
    const QTextBlock last = console.console->document()->lastBlock();
    EXPECT_EQ(last.text(), "> newest");
    EXPECT_TRUE(console.console->viewport()->rect().contains(console.console->cursorRect().center()))
        << "the newest line is in view";
    EXPECT_GT(bar->value(), bar->maximum() / 2);
}

UpdateSummary summary(int installed, int install_failed, int download_failed, int total = 0) {
    return {total, installed + install_failed, download_failed, installed, install_failed, std::vector<FailedUpdate>{}};
}

TEST(InstallSuccessView, OutcomeTable) {
    qt_app();
    const QString up_to_date = QString::fromUtf8("\u2705 Your system is now up to date.");
    const QString pending =
        QString::fromUtf8("\u26a0\ufe0f Some updates are still pending. Please review and try again.");
    const struct {
        const char* name;
        UpdateSummary summary;
        int total;
        bool reboot;
        const char* box;
        QString box_text;
        const char* finish;
        bool cross;
        QString lines;
    } cases[] = {
        {"all installed", summary(2, 0, 0), 2, false, "StatusBox", up_to_date, "Return to Dashboard", false,
         QString::fromUtf8("\u2705 2 drivers installed succesfully")},
        {"nothing to do", summary(0, 0, 0), 0, false, "StatusBox", up_to_date, "Return to Dashboard", true,
         QString::fromUtf8("\u2705 0 drivers installed succesfully")},
        {"fewer than the total", summary(1, 1, 1), 3, false, "StatusBox", pending, "Back to Scan Results", false,
         QString::fromUtf8("\u2705 1 driver installed succesfully\n\u26a0\ufe0f 1 driver failed to install\n"
                           "\u26d4 1 driver failed to download")},
        {"more than the total", summary(3, 0, 2), 2, false, "StatusBox", pending, "Back to Scan Results", false,
         QString::fromUtf8("\u2705 3 drivers installed succesfully\n\u26d4 2 drivers failed to download")},
        {"restart wins", summary(0, 2, 0), 2, true, "RebootBox", "A system restart is required to apply changes.",
         "Close and Restart Later", true,
         QString::fromUtf8("\u2705 0 drivers installed succesfully\n\u26a0\ufe0f 2 drivers failed to install")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstallSuccessView view(c.summary, c.total, c.reboot);
        EXPECT_EQ(view.title_label->text(), "Installation Complete!");
        EXPECT_EQ(view.summary_label->text(), c.lines);
        ASSERT_NE(view.findChild<QWidget*>(c.box), nullptr);
        EXPECT_EQ(view.findChild<QWidget*>(c.reboot ? "StatusBox" : "RebootBox"), nullptr);
        EXPECT_EQ(view.box_label->text(), c.box_text);
        EXPECT_EQ(view.finish_btn->text(), c.finish);
        EXPECT_EQ(view.restart_btn != nullptr, c.reboot);
        EXPECT_EQ(view.status_movie->fileName(), c.cross ? ":/assets/cross.gif" : ":/assets/tick.gif");
        EXPECT_EQ(view.status_movie->state(), QMovie::Running);

        QSignalSpy finished(&view, &InstallSuccessView::finish_clicked);
        QSignalSpy restart(&view, &InstallSuccessView::restart_clicked);
        view.finish_btn->click();
        view.finish_btn->click();
        if (view.restart_btn) view.restart_btn->click();
        EXPECT_EQ(finished.count(), 2) << "the buttons stay enabled";
        EXPECT_EQ(restart.count(), c.reboot ? 1 : 0);
    }
}

TEST(InstallSuccessView, AStoppedRunNamesItsReasonWithoutUserFoldersOrAddressQueries) {
    qt_app();
    const std::string home = qEnvironmentVariable("HOME").toStdString();
    const UpdateSummary stopped = UpdateSummary::stopped(
        2, home + "/x/<b>disk</b> full\nfetching https://cdn.example/pkg.cab?token=abc123 failed");
    InstallSuccessView view(stopped, 2);
    const QString text = view.summary_label->text();
    EXPECT_TRUE(
        text.startsWith(QString::fromUtf8("\u2705 0 drivers installed succesfully\n\u26d4 The update stopped: ")))
        << text.toStdString();
    EXPECT_EQ(text.count('\n'), 1) << "the reason is one line";
    EXPECT_TRUE(text.contains("<HOME>/x/<b>disk</b> full fetching https://cdn.example/pkg.cab failed"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("abc123"));
    EXPECT_EQ(view.summary_label->textFormat(), Qt::PlainText);
    EXPECT_EQ(view.status_movie->fileName(), ":/assets/cross.gif");
}

}  // namespace
}  // namespace quorvane
