// The restore run's progress and result views as the page drives them.

#include "pages/restore_views.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>

#include "app/window_fixture.h"

namespace quorvane {
namespace {

TEST(RestoreViews, ProgressClearsOnlyTheCurrentBarAtEachDriver) {
    test::qt_app();
    RestoreProgressView view(3);
    EXPECT_EQ(view.status_label->text(), "Initializing restoration...");
    EXPECT_EQ(view.task_percent_label->text(), "0%");
    EXPECT_EQ(view.total_percent_label->text(), "0%");
    // QProgressBar holds a value one below its minimum of 0 until it is given one, so the bar and
    // its "0%" label differ at the start.
    EXPECT_EQ(view.current_progress_bar->value(), -1);  // empty until the first value

    view.update_current_val(100);
    view.update_total_val(33);
    EXPECT_EQ(view.total_percent_label->text(), "33%");
    EXPECT_EQ(view.total_progress_bar->value(), 33);
    EXPECT_EQ(view.task_percent_label->text(), "100%");
    struct Case {
        const char* status;
        bool clears;
    };
    // The clearing depends on the exact start of the status text. "Restoring: Wi-Fi..." sets the
    // current bar to 0, while a small first letter or a missing colon leaves it at 100. Whoever
    // rewords that status must keep both sides in step.
    for (const Case c : {Case{"Restoring: Wi-Fi...", true}, Case{"restoring: Wi-Fi...", false},
                         Case{"Restoring Wi-Fi", false}, Case{"Extracting backup files...", false}}) {
        // Filled again in each round, so that a bar cleared by one case cannot pass for cleared in
        // the next.
        view.update_current_val(100);
        view.update_status(QString::fromUtf8(c.status));
        EXPECT_EQ(view.status_label->text(), c.status);
        EXPECT_EQ(view.current_progress_bar->value(), c.clears ? 0 : 100) << c.status;
        EXPECT_EQ(view.task_percent_label->text(), c.clears ? "0%" : "100%") << c.status;
        // The total covers the whole run and must keep its 33% when a new driver begins.
        EXPECT_EQ(view.total_percent_label->text(), "33%");
    }
}

TEST(RestoreViews, ResultOffersTheRestartOnlyWhenOneIsNeeded) {
    test::qt_app();
    // Only 1 takes the singular; 0 reads "drivers" like 3.
    EXPECT_EQ(restored_count_text(0), "Successfully restored 0 drivers from backup.");
    EXPECT_EQ(restored_count_text(1), "Successfully restored 1 driver from backup.");
    EXPECT_EQ(restored_count_text(3), "Successfully restored 3 drivers from backup.");

    RestoreSuccessView plain({"A", "B"});
    EXPECT_EQ(plain.title_label->text(), "Restoration Complete!");
    // The restart button's pointer stays null when no restart is needed, so code using it has to
    // test it first.
    EXPECT_FALSE(plain.restart_btn);
    EXPECT_FALSE(plain.findChild<QWidget*>("RebootBox"));
    EXPECT_EQ(plain.finish_btn->text(), "Finish");
    EXPECT_EQ(plain.tick_movie->state(), QMovie::Running);

    RestoreSuccessView reboot({"A"}, true);
    ASSERT_TRUE(reboot.restart_btn);
    EXPECT_TRUE(reboot.findChild<QWidget*>("RebootBox"));
    EXPECT_EQ(reboot.finish_btn->text(), "Restart Later");
    QSignalSpy restart(&reboot, &RestoreSuccessView::restart_clicked);
    QSignalSpy finish(&reboot, &RestoreSuccessView::finish_clicked);
    reboot.restart_btn->click();
    // The view merely reports clicks and does not disable the button after the first, so a second
    // click gives a second signal.
    reboot.restart_btn->click();
    reboot.finish_btn->click();
    EXPECT_EQ(restart.size(), 2);
    EXPECT_EQ(finish.size(), 1);

    auto shows = [](const QWidget& view, const QString& text) {
        // Looks through labels at any depth, hidden ones included, and needs the whole text to
        // match.
        for (const QLabel* label : view.findChildren<QLabel*>())
            if (label->text() == text) return true;
        return false;
    };
    const QString reverted = QStringLiteral("Your drivers have been reverted to the backup versions.");
    EXPECT_TRUE(shows(plain, reverted));
    // The third argument is the number of drivers that failed. Any failure text here replaces the
    // claim of a full revert, while the finish button stays as in a plain success.
    RestoreSuccessView partial({"A"}, false, 2);
    EXPECT_EQ(partial.title_label->text(), "Restoration Finished with Errors");
    EXPECT_TRUE(shows(partial, QStringLiteral("2 of the chosen drivers could not be restored.")));
    EXPECT_FALSE(shows(partial, reverted)) << "no claim of a full revert under a failure line";
    EXPECT_EQ(partial.finish_btn->text(), "Finish");
}

}  // namespace
}  // namespace quorvane
