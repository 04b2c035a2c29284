#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <cstdlib>
#include <filesystem>

#include "base/config.h"
#include "support/desktop_handler.h"
#include "support/qt_wait.h"
#include "ui/bottom_ribbon.h"
#include "ui/styles/styles.h"
#include "ui/ui_test_app.h"

using namespace quorvane;

namespace {

// The status line inside a themed window, as the main window holds it.
struct ThemedStatusLine {
    QWidget window;
    BottomRibbon* ribbon = nullptr;

    ThemedStatusLine() {
        window.resize(900, 60);
        auto* container = new QWidget(&window);
        container->setObjectName("BottomRibbonContainer");
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(container);
        auto* inner = new QVBoxLayout(container);
        ribbon = new BottomRibbon();
        inner->addWidget(ribbon);
        styles::apply_dark_theme(&window);
        window.show();
    }

    QColor value_colour() const { return ribbon->status_value()->palette().color(QPalette::WindowText); }
};

}  // namespace

TEST(BottomRibbon, StartsReadyInTheNormalColour) {
    test::ui_app();
    ThemedStatusLine line;
    EXPECT_EQ(line.ribbon->objectName(), "BottomRibbon");
    EXPECT_EQ(line.ribbon->height(), 40);
    EXPECT_EQ(line.ribbon->status_title()->text(), "Status:");
    EXPECT_EQ(line.ribbon->status_value()->text(), "Ready");
    EXPECT_EQ(line.ribbon->status_value()->property("state").toString(), "normal");
    EXPECT_EQ(line.value_colour(), QColor("#f8fafc"));
    EXPECT_EQ(line.ribbon->status_title()->palette().color(QPalette::WindowText), QColor("#94a3b8"));
    EXPECT_FALSE(line.ribbon->testAttribute(Qt::WA_StyledBackground));
}

// The theme keys on "state"; the colour must follow each change at once.
TEST(BottomRibbon, ColourFollowsTheStateAtOnce) {
    test::ui_app();
    ThemedStatusLine line;
    struct Step {
        QString text;
        QString state;
        QColor colour;
    };
    const Step steps[] = {
        {"Backup failed. Please try again.", "error", QColor("#ef4444")},
        {"Scan Complete.", "success", QColor("#10b981")},
        {"Backup completed successfully!", "success", QColor("#10b981")},
        {"Scanning...", "normal", QColor("#f8fafc")},
        {"odd", "warning", QColor("#4cd964")},
        {"", "error", QColor("#ef4444")},
    };
    for (const Step& s : steps) {
        line.ribbon->set_status(s.text, s.state);
        EXPECT_EQ(line.ribbon->status_value()->text(), s.text);
        EXPECT_EQ(line.ribbon->status_value()->property("state").toString(), s.state);
        EXPECT_EQ(line.value_colour(), s.colour) << s.state.toStdString();
    }
    line.ribbon->set_status("Ready");
    EXPECT_EQ(line.value_colour(), QColor("#f8fafc")) << "no state means normal";
}

TEST(BottomRibbon, StatusTextIsShownAsPlainText) {
    test::ui_app();
    ThemedStatusLine line;
    line.ribbon->set_status("<b>C:\\Drivers</b>", "error");
    EXPECT_EQ(line.ribbon->status_value()->textFormat(), Qt::PlainText);
    EXPECT_EQ(line.ribbon->status_value()->text(), "<b>C:\\Drivers</b>");
}

// The desktop's default handler is a real process here, a stand-in that
// records the address it was asked to open.
TEST(BottomRibbon, AskExpertsOpensTheSupportPageAndLeavesTheStatus) {
    test::ui_app();
    test::DesktopHandlerStandIn handler;
    const auto record = handler.record();

    ThemedStatusLine line;
    line.ribbon->set_status("Backup failed. Please try again.", "error");
    QPushButton* help = line.ribbon->help_button();
    EXPECT_EQ(help->text(), "Ask experts");
    EXPECT_EQ(help->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(help, Qt::LeftButton);

    ASSERT_TRUE(test::wait_until([&] { return std::filesystem::exists(record); }));
    const std::string opened = test::read_file(record);
    EXPECT_EQ(opened, WebLinks::SUPPORT_LINK);
    EXPECT_TRUE(opened.ends_with("/support"));
    EXPECT_EQ(line.ribbon->status_value()->text(), "Backup failed. Please try again.");
    EXPECT_EQ(line.value_colour(), QColor("#ef4444"));
}
