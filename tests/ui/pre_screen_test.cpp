/*
 * Drives the intro screen that stands before a tool page: its texts and pictures, the fade that
 * ends in building the page, and the skip that builds it at once. The fixture registers a factory
 * for ToolPage::Scan that counts its calls and returns a FakeToolPage, and tests read the outcome
 * from built, last_ribbon and current_page(). The fade takes time, so tests press the button and
 * then wait for the result or for a fixed span.
 */
#include "ui/pre_screen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QTimer>
#include <functional>

#include "support/qt_wait.h"
#include "ui/bottom_ribbon.h"
#include "ui/ui_test_app.h"

namespace quorvane {

// A tool page that reports busy work, as the Backup, Restore and Cleaner pages do.
class FakeToolPage : public Page {
    Q_OBJECT
public:
    explicit FakeToolPage(bool auto_start_) : auto_start(auto_start_) {}
    // Keeps the option handed to the factory, so a test can tell whether it reached the page.
    bool auto_start;
};

namespace {

QApplication& app() { return test::ui_app(); }
using test::wait_until;

// Sends a press with no release. sendEvent delivers it before returning, so the handler has run by
// the time the test goes on.
void press(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    QMouseEvent event(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

class PreScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        // Registered again for every test, because the lambda writes into the counters of the
        // current fixture object.
        register_tool_page(ToolPage::Scan, [this](Database*, BottomRibbon* given, APIClient*, const PageOptions& o) {
            ++built;
            last_ribbon = given;
            return new FakeToolPage(o.auto_start);
        });
        stack.resize(960, 458);
        stack.addWidget(new QWidget);  // slot 0
        screen = new PreScreen(&stack, SCAN_CONFIG(), nullptr, &ribbon);
        stack.addWidget(screen);  // slot 1
        stack.setCurrentWidget(screen);
        stack.show();
    }

    // Null while the current widget is the screen or the filler, which lets a wait use it as its
    // condition.
    FakeToolPage* current_page() { return qobject_cast<FakeToolPage*>(stack.currentWidget()); }

    QApplication& qapp = app();  // before any widget member
    int built = 0;
    BottomRibbon* last_ribbon = nullptr;
    BottomRibbon ribbon;
    // Declared after ribbon and so destroyed before it: the screen and the built pages go with the
    // stack while the ribbon they were given still exists.
    QStackedWidget stack;
    PreScreen* screen = nullptr;
};

TEST(IntroConfigs, EachHasItsTextsAndTwoFeaturesPerColumn) {
    struct Expect {
        const IntroConfig& config;
        const char* title;
        const char* button;
    };
    for (const Expect& e : {Expect{SCAN_CONFIG(), "Scan System Drivers", "Start Driver Scan"},
                            Expect{BACKUP_CONFIG(), "Backup Your Drivers", "Start Driver Backup"},
                            Expect{RESTORE_CONFIG(), "Restore System Drivers", "Start Driver Restore"},
                            Expect{CLEANER_CONFIG(), "System Cleaner", "Start System Scan"}}) {
        EXPECT_EQ(e.config.title, e.title);
        EXPECT_EQ(e.config.button_text, e.button);
        EXPECT_TRUE(e.config.center_image.startsWith(":/assets/pages/"));
        EXPECT_TRUE(e.config.next_page);
        ASSERT_EQ(e.config.left_features.size(), 2u);
        ASSERT_EQ(e.config.right_features.size(), 2u);
    }
    EXPECT_EQ(CLEANER_CONFIG().right_features[0].title, "SBrowser Cache Cleaninge");
    EXPECT_EQ(SCAN_CONFIG().left_features[1].icon, ":/assets/pages/scan/scan_upgrade.png");
}

TEST_F(PreScreenTest, ShowsPicturesAndBoldFeatureTitles) {
    const auto labels = screen->findChildren<QLabel*>();
    int pictures = 0;
    bool bold_title = false;
    for (QLabel* label : labels) {
        if (!label->pixmap().isNull()) {
            ++pictures;
            EXPECT_TRUE(label->pixmap().width() == 54 || label->pixmap().size() == QSize(409, 273))
                << label->pixmap().width();
        }
        if (label->text() == "<b>Detect Outdated Drivers:</b>") bold_title = true;
    }
    // Two features in each of two columns give four icons, and the centre picture makes five.
    EXPECT_EQ(pictures, 5);
    EXPECT_TRUE(bold_title);
    EXPECT_EQ(screen->start_button()->size(), QSize(281, 83));
}

TEST_F(PreScreenTest, ContinueFadesOutThenAppendsOnePageAndRelaysBusy) {
    press(screen->start_button(), {2, 2}, Qt::RightButton);  // the margin, any button
    press(screen->start_button(), {140, 40});                // restarts the fade
    // A press only starts the fade, so nothing may be built yet.
    EXPECT_EQ(built, 0);
    ASSERT_TRUE(wait_until([&] { return built > 0 && current_page(); }));
    // The filler and the screen hold indexes 0 and 1, so an appended page lands at 2.
    EXPECT_EQ(stack.indexOf(stack.currentWidget()), 2);
    EXPECT_FALSE(current_page()->auto_start);
    EXPECT_EQ(last_ribbon, &ribbon);
    EXPECT_DOUBLE_EQ(screen->opacity_effect()->opacity(), 0.0);
    ASSERT_TRUE(wait_until([&] {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(current_page()->graphicsEffect());
        return effect && effect->opacity() == 1.0;
    }));
    // A condition that is never true makes this a plain 300 ms wait, time for a second page to
    // show up if the first press had left its own fade running.
    wait_until([] { return false; }, 300);
    EXPECT_EQ(built, 1);

    std::vector<bool> relayed;
    QObject::connect(screen, &PreScreen::busy_changed, [&](bool b) { relayed.push_back(b); });
    // The signal goes through on the same thread, so relayed is filled by the time each emit
    // returns.
    emit current_page()->busy_changed(true);
    emit current_page()->busy_changed(false);
    EXPECT_EQ(relayed, (std::vector<bool>{true, false}));
}

TEST_F(PreScreenTest, FadeWhoseEffectIsTakenAwayBuildsNothing) {
    press(screen->start_button(), {140, 40});
    wait_until([] { return false; }, 100);
    // What the window's page transition does to the pages it moves.
    screen->setGraphicsEffect(new QGraphicsOpacityEffect);
    // setGraphicsEffect deletes the effect it replaces: the fade's own effect went with the call
    // above, and this one leaves the screen with none.
    screen->setGraphicsEffect(nullptr);
    wait_until([] { return false; }, 600);
    EXPECT_EQ(built, 0);
    // A later press works again on a fresh effect.
    press(screen->start_button(), {140, 40});
    EXPECT_TRUE(wait_until([&] { return built == 1; }));
}

TEST_F(PreScreenTest, SkipBuildsAtOnceWithNamedArguments) {
    Page* page = screen->skip_to_next_page({.auto_start = true});
    EXPECT_EQ(stack.currentWidget(), page);
    EXPECT_TRUE(qobject_cast<FakeToolPage*>(page)->auto_start);
    EXPECT_DOUBLE_EQ(screen->opacity_effect()->opacity(), 1.0);
    EXPECT_EQ(page->graphicsEffect(), nullptr);
}

TEST_F(PreScreenTest, ShowingSetsReadyStatus) {
    ribbon.set_status("Backup failed. Please try again.", "error");
    // Switching away and back makes the screen be shown again, which must overwrite the error
    // status.
    stack.setCurrentIndex(0);
    stack.setCurrentWidget(screen);
    EXPECT_EQ(ribbon.status_value()->text(), "Ready");
    EXPECT_EQ(ribbon.status_value()->property("state").toString(), "normal");
}

TEST(PulseFrameScanButton, TicksWrapToZero) {
    app();
    PulseFrameScanButton button("Go");
    button.timer->stop();
    // Both values sit just below 1, so a single tick carries them over. They must restart at
    // exactly 0, not at the remainder. The timer is stopped so that no tick of its own interferes.
    button.progress = 0.995;
    button.gradient_shift = 0.9985;
    button.animate();
    EXPECT_EQ(button.progress, 0.0);
    EXPECT_EQ(button.gradient_shift, 0.0);
    EXPECT_DOUBLE_EQ(PulseFrameScanButton::ease(0.5), 0.75);
}

}  // namespace
}  // namespace quorvane

#include "pre_screen_test.moc"
