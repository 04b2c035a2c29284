// Text that fits: every intro screen, the message box with the longest texts
// the program shows and the consent dialog, laid out in the main window under
// the substitute fonts, show each label's whole text.

#include <gtest/gtest.h>

#include <QStackedWidget>

#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/telemetry_consent_dialog.h"
#include "base/app_state.h"
#include "core/database/database.h"
#include "support/temp_dir.h"
#include "support/text_fit.h"
#include "ui/message_box.h"
#include "ui/styles/styles.h"
#include "window_fixture.h"

namespace quorvane {
namespace {

using test::cut_labels;
using test::joined;
using test::wait_until;

class TextFit : public ::testing::Test {
protected:
    void SetUp() override {
        test::qt_app();
        ShellSetup s;
        s.store.db_path = dir.path() / "system.bin";
        s.api_base = "https://127.0.0.1:9";  // nothing listens there
        {
            Database store(s.store);
            store.set_bool(AppDbSettings::FIRST_RUN, false);  // the dialog is built below, on demand
            store.close();
        }
        window = std::make_unique<Vantrelle>(false, std::nullopt, s);
        styles::apply_dark_theme(window.get());
        window->show();
        ASSERT_TRUE(wait_until([&] { return window->is_loaded(); }));
    }
    void TearDown() override { window.reset(); }

    test::TempDir dir;
    std::unique_ptr<Vantrelle> window;
};

TEST_F(TextFit, EveryIntroScreenShowsAllItsFeatureTexts) {
    for (int slot : {AppPages::SCAN, AppPages::BACKUP, AppPages::RESTORE, AppPages::CLEANER}) {
        window->stack->setCurrentIndex(slot);
        QWidget* screen = window->stack->currentWidget();
        ASSERT_TRUE(wait_until([&] { return screen->isVisible() && screen->size() == window->stack->size(); }));
        ASSERT_TRUE(test::settle_layout(*window));
        const auto cut = cut_labels(window->stack);
        EXPECT_TRUE(cut.empty()) << "slot " << slot << ":" << joined(cut);
    }
}

TEST_F(TextFit, MessageBoxesHoldTheLongestTexts) {
    struct Case {
        const char* title;
        const char* message;
        bool scrollable;
        bool confirm;
    };
    // The question before an automatic scan is the longest plain-form text; the
    // scrollable form carries the start-up failures and the broadcast errors.
    for (const Case& c :
         {Case{"Automatic Scan",
               "You are about to start a automatic driver scan of your system. Are you sure you want to continue",
               false, true},
          Case{"Connection Error", "Could not reach the server.", true, false}}) {
        AppMessageBox box(c.title, c.message, AppMessageBox::ERROR, window.get(), c.scrollable, c.confirm);
        box.show();
        ASSERT_TRUE(wait_until([&] { return box.isVisible(); }));
        ASSERT_TRUE(test::settle_layout(box));
        const auto cut = cut_labels(&box);
        EXPECT_TRUE(cut.empty()) << c.title << ":" << joined(cut);
        EXPECT_EQ(box.width(), 420) << c.title;
        box.reject();
    }
}

TEST_F(TextFit, ConsentDialogShowsItsWholeMessage) {
    TelemetryConsentDialog dialog(window->database, window.get());
    dialog.show();
    ASSERT_TRUE(wait_until([&] { return dialog.isVisible(); }));
    ASSERT_TRUE(test::settle_layout(dialog));
    EXPECT_EQ(dialog.size(), QSize(500, 300));
    const auto cut = cut_labels(&dialog);
    EXPECT_TRUE(cut.empty()) << joined(cut);
}

}  // namespace
}  // namespace quorvane
