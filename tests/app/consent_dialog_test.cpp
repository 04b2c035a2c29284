/*
 * Drives the telemetry question against a real settings store, first as a dialog on its own and
 * then as the main window offers it. Tests seed the two settings, answer by button or key, and
 * read the settings back, because the stored values matter as much as the dialog's result. The
 * window tests open the same database path as the fixture's store, which is how a seeded answer
 * reaches the window.
 */
#include "app/telemetry_consent_dialog.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPushButton>

#include "app/main_window.h"
#include "base/app_state.h"
#include "core/database/database.h"
#include "support/temp_dir.h"
#include "window_fixture.h"

namespace quorvane {
namespace {

class ConsentDialog : public ::testing::Test {
protected:
    StoreSettings settings() const {
        StoreSettings s;
        s.db_path = dir / "system.bin";
        return s;
    }
    void seed(const char* f_run, const char* telemetry) {
        store.set_setting(AppDbSettings::FIRST_RUN, std::string_view(f_run));
        store.set_setting(AppDbSettings::SEND_TELEMETRY, std::string_view(telemetry));
    }
    std::optional<std::string> setting(const std::string& key) { return store.get_setting(key); }
    // sendEvent delivers the key press before it returns, so callers can check the dialog's result
    // on the next line.
    void key(QWidget* target, int code) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    }

    QApplication& app = test::qt_app();
    test::TempDir dir;
    // Must stay below dir: members are initialised in order of declaration, and settings() builds
    // the path from dir. For the same reason the store is destroyed before dir.
    Database store{settings()};
};

TEST_F(ConsentDialog, OnlyYesStoresConsent) {
    struct Case {
        const char* way;
        const char* telemetry;
        int result;
    };
    for (const Case c : {Case{"yes", "1", QDialog::Accepted}, Case{"no", "0", QDialog::Rejected},
                         Case{"close", "0", QDialog::Rejected}}) {
        // Seeded again for each way of answering. The text "seed" is neither "0" nor "1", so a "0"
        // found afterwards was written by the dialog and is not left over.
        seed("1", "seed");
        TelemetryConsentDialog dialog(&store);
        dialog.show();
        QPushButton* button = std::string(c.way) == "yes"  ? dialog.accept_btn
                              : std::string(c.way) == "no" ? dialog.decline_btn
                                                           : dialog.close_btn;
        button->click();
        EXPECT_EQ(dialog.result(), c.result) << c.way;
        EXPECT_EQ(setting(AppDbSettings::SEND_TELEMETRY), c.telemetry) << c.way;
        // Each of the three buttons counts as an answer and ends the first run, including the
        // close button.
        EXPECT_EQ(setting(AppDbSettings::FIRST_RUN), "0") << c.way;
    }
}

TEST_F(ConsentDialog, EscapeStoresNothingAndEnterAccepts) {
    seed("1", "0");
    {
        TelemetryConsentDialog dialog(&store);
        dialog.show();
        key(&dialog, Qt::Key_Escape);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        // This tells Escape from the decline button: both reject, but declining would have set
        // FIRST_RUN to "0".
        EXPECT_EQ(setting(AppDbSettings::FIRST_RUN), "1");
        EXPECT_EQ(setting(AppDbSettings::SEND_TELEMETRY), "0");
    }
    // Starts from the values Escape left, "1" and "0", so the "1" read at the end comes from the
    // Return key.
    TelemetryConsentDialog dialog(&store);
    dialog.show();
    key(&dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(setting(AppDbSettings::SEND_TELEMETRY), "1");
}

TEST_F(ConsentDialog, LayoutAndTexts) {
    TelemetryConsentDialog dialog(&store);
    EXPECT_EQ(dialog.size(), QSize(500, 300));
    EXPECT_EQ(dialog.windowTitle(), "Help Improve the App");
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(dialog.isModal());
    EXPECT_EQ(dialog.accept_btn->text(), "Yes, share data");
    EXPECT_TRUE(dialog.accept_btn->isDefault());
    EXPECT_EQ(dialog.decline_btn->size(), QSize(117, 36));
    EXPECT_EQ(dialog.close_btn->text(), QString::fromUtf8("\u2715"));
}

TEST_F(ConsentDialog, FirstRunWindowOffersItOnceLoaded) {
    ShellSetup setup;
    setup.store = settings();
    setup.api_base = "https://127.0.0.1:9";
    Vantrelle window(false, std::nullopt, setup);
    window.show();
    ASSERT_TRUE(test::wait_until([&] { return window.is_loaded(); }));
    ASSERT_NE(window.telemetry_dialog(), nullptr);
    // Loading creates the dialog but leaves it hidden; it becomes visible later, hence the second
    // wait.
    EXPECT_FALSE(window.telemetry_dialog()->isVisible());
    ASSERT_TRUE(test::wait_until([&] { return window.telemetry_dialog()->isVisible(); }));
    // Seeded before the question: no consent yet.
    EXPECT_EQ(window.database->get_setting(AppDbSettings::SEND_TELEMETRY), "0");
    window.telemetry_dialog()->decline_btn->click();
    // The window drops its pointer once the question is answered, so the dialog must not be used
    // after this.
    EXPECT_TRUE(test::wait_until([&] { return window.telemetry_dialog() == nullptr; }));
}

TEST_F(ConsentDialog, AnsweredFirstRunOffersNothing) {
    seed("0", "0");
    ShellSetup setup;
    setup.store = settings();
    setup.api_base = "https://127.0.0.1:9";
    Vantrelle window(false, std::nullopt, setup);
    window.show();
    ASSERT_TRUE(test::wait_until([&] { return window.is_loaded(); }));
    // Checked straight after loading, the point at which a first run already has its dialog.
    EXPECT_EQ(window.telemetry_dialog(), nullptr);
}

}  // namespace
}  // namespace quorvane
