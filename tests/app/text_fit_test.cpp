// Text that fits: every intro screen, the message box with the longest texts
// the program shows and the consent dialog, laid out in the main window under
// the substitute fonts, show each label's whole text.

#include <gtest/gtest.h>

#include <QLabel>
#include <QStackedWidget>

#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/telemetry_consent_dialog.h"
#include "base/app_state.h"
#include "core/database/database.h"
#include "support/temp_dir.h"
#include "ui/message_box.h"
#include "ui/styles/styles.h"
#include "window_fixture.h"

namespace quorvane {
namespace {

using test::wait_until;

// What of the label its ancestors up to `root` leave visible.
QRect shown_part(const QWidget* label, const QWidget* root) {
    QRect shown(label->mapTo(root, QPoint(0, 0)), label->size());
    for (const QWidget* w = label->parentWidget(); w && w != root; w = w->parentWidget())
        shown &= QRect(w->mapTo(root, QPoint(0, 0)), w->size());
    return shown & root->rect();
}

// Every visible text label below `root` whose text does not fit: a wrapped one
// needs the height its text takes at its width, a one-line one its text's width,
// and either needs that much of it left visible by its ancestors.
std::vector<std::string> cut_labels(const QWidget* root) {
    std::vector<std::string> cut;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(root) || label->text().isEmpty()) continue;
        const QRect shown = shown_part(label, root);
        const QSize need = label->wordWrap() ? QSize(label->width(), label->heightForWidth(label->width()))
                                             : label->sizeHint();
        if (label->height() < need.height() || shown.height() < need.height() || label->width() < need.width() ||
            shown.width() < need.width()) {
            cut.push_back(label->text().toStdString() + ": " + std::to_string(label->width()) + "x" +
                          std::to_string(label->height()) + ", shown " + std::to_string(shown.width()) + "x" +
                          std::to_string(shown.height()) + ", needs " + std::to_string(need.width()) + "x" +
                          std::to_string(need.height()));
        }
    }
    return cut;
}

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) out += "\n  " + item;
    return out;
}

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
        test::pump_for(50);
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
        test::pump_for(50);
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
    test::pump_for(50);
    EXPECT_EQ(dialog.size(), QSize(500, 300));
    const auto cut = cut_labels(&dialog);
    EXPECT_TRUE(cut.empty()) << joined(cut);
}

}  // namespace
}  // namespace quorvane
