/*
 * Drives the menu panel, mostly inside a loaded offline window, through its entries, its close
 * cross and its slide in and out. The fixture swaps the panel's way of opening links for a
 * recorder, so a click on a web entry leaves an address to compare and starts no browser. The open
 * flag drops at the click while the slide goes on, so tests check the flag at once and then wait
 * for slid_out(). The last tests use a panel or a close button without the main window.
 */
#include "app/right_menu_panel.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "app/left_sidebar.h"
#include "app/main_window.h"
#include "base/app_state.h"
#include "base/config.h"
#include "core/database/database.h"
#include "support/desktop_handler.h"
#include "support/qt_warnings.h"
#include "support/temp_dir.h"
#include "offline_window.h"
#include "window_fixture.h"

namespace quorvane {
namespace {

using test::wait_until;

class RightMenuPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::qt_app();
        window = test::loaded_offline_window(dir.path());
        ASSERT_NE(window, nullptr);
        panel = qobject_cast<RightSidebar*>(window->right_sidebar);
        ASSERT_NE(panel, nullptr);
        // Returning true tells the panel that the link was opened. The case of no browser installs
        // an opener that returns false.
        panel->set_url_opener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }

    // The real Settings page's tab widget, a direct child of the page.
    QTabWidget* settings_tabs() const {
        return window->stack->widget(AppPages::SETTINGS)->findChild<QTabWidget*>(QString(), Qt::FindDirectChildrenOnly);
    }

    // Toggles, so the panel must be closed on entry. It then waits until the panel rests with its
    // full 260 px inside the window, so that the clicks that follow do not hit a moving panel.
    void open_panel() {
        window->toggle_right_sidebar();
        ASSERT_TRUE(wait_until([&] { return panel->x() == window->centralWidget()->width() - 260; }));
    }
    // Parked at the window's full width, the panel lies just beyond the right edge. It must also
    // be hidden, since reaching that position alone does not finish the slide.
    bool slid_out() const { return !panel->isVisible() && panel->x() == window->centralWidget()->width(); }

    // Matches the whole text and returns null if no button carries it.
    QPushButton* entry(const QString& text) const {
        for (auto* b : panel->findChildren<QPushButton*>()) {
            if (b->text() == text) return b;
        }
        return nullptr;
    }

    test::TempDir dir;
    std::unique_ptr<Vantrelle> window;
    // Not owned here: it points into window, where the panel is a child of the central widget.
    RightSidebar* panel = nullptr;
    std::vector<std::string> opened;
};

TEST_F(RightMenuPanelTest, HeaderEntriesAndSeparatorsInOrder) {
    EXPECT_EQ(panel->objectName(), "RightSidebar");
    EXPECT_EQ(panel->width(), 260);
    EXPECT_EQ(panel->parentWidget(), window->centralWidget());
    EXPECT_FALSE(panel->isVisible()) << "hidden until the menu button is first pressed";

    QVBoxLayout* layout = panel->main_layout;
    EXPECT_EQ(layout->contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(layout->spacing(), 0);
    // header, six entries and three separators, then the stretch
    const QStringList expected = {"header", "Settings", "-",       "Check for updates", "Technical Support",
                                  "FAQs",   "-",        "Website", "About Us",          "-",
                                  "stretch"};
    // The count must match first, because the loop uses the same index for the layout and the list
    // of 11 names.
    ASSERT_EQ(layout->count(), expected.size());
    for (int i = 0; i < layout->count(); ++i) {
        QWidget* w = layout->itemAt(i)->widget();
        const QString& want = expected[i];
        if (want == "stretch") {
            // A stretch is a spacer item in the layout and has no widget.
            EXPECT_EQ(w, nullptr);
            EXPECT_NE(layout->itemAt(i)->spacerItem(), nullptr);
        } else if (want == "header") {
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->height(), 50);
            auto* title = w->findChild<QLabel*>("MenuTitle");
            ASSERT_NE(title, nullptr);
            EXPECT_EQ(title->text(), "Menu");
            EXPECT_EQ(w->layout()->contentsMargins(), QMargins(20, 0, 40, 0));
        } else if (want == "-") {
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->height(), 1);
            // A separator must be a plain line and not a button that could be clicked.
            EXPECT_EQ(qobject_cast<QPushButton*>(w), nullptr);
        } else {
            auto* button = qobject_cast<QPushButton*>(w);
            ASSERT_NE(button, nullptr) << want.toStdString();
            EXPECT_EQ(button->text(), want);
            EXPECT_FALSE(button->icon().isNull()) << want.toStdString();
            EXPECT_EQ(button->iconSize(), QSize(18, 18));
            EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
        }
    }
    EXPECT_EQ(panel->close_button->size(), QSize(30, 30));
    EXPECT_EQ(panel->close_button->cursor().shape(), Qt::PointingHandCursor);
}

// The icon argument is a variant: a text is taken as a path, an icon is used as it is, and any
// other type, like the number 42, leaves the action without one. The callback may be null.
TEST_F(RightMenuPanelTest, CreateActionTakesAPathAnIconOrNothing) {
    int runs = 0;
    QAction* by_path = panel->create_action("a", QString(":/assets/settings.png"), [&] { ++runs; });
    QAction* by_icon = panel->create_action("b", panel->style()->standardIcon(QStyle::SP_DriveNetIcon), nullptr);
    QAction* none = panel->create_action("c", QVariant(42), nullptr);
    EXPECT_FALSE(by_path->icon().isNull());
    EXPECT_FALSE(by_icon->icon().isNull());
    EXPECT_TRUE(none->icon().isNull());
    // The panel is the parent, so Qt deletes the action together with it.
    EXPECT_EQ(by_path->parent(), panel);
    QTest::mouseClick(panel->add_menu_item(by_path), Qt::LeftButton);
    // The menu button triggers its action, and one click runs the callback exactly once.
    EXPECT_EQ(runs, 1);
}

TEST_F(RightMenuPanelTest, WebEntriesOpenTheirOwnPagesAndClose) {
    const struct {
        const char* entry;
        std::string url;
        const char* path;
    } cases[] = {
        {"Technical Support", WebLinks::CONTACT_US, "/contact-us"},
        {"FAQs", WebLinks::SUPPORT_LINK, "/support"},
        {"Website", WebLinks::HOME_PAGE, ""},
    };
    for (const auto& c : cases) {
        // The recorder is shared by all rounds, so it is emptied to make the count of one hold for
        // each entry.
        opened.clear();
        open_panel();
        QTest::mouseClick(entry(c.entry), Qt::LeftButton);
        ASSERT_EQ(opened.size(), 1U) << c.entry;
        EXPECT_EQ(opened.front(), c.url);
        // Checks the link constants themselves. The comparison above uses the same constants and
        // would not notice if two of them were swapped.
        EXPECT_TRUE(std::string_view(opened.front()).ends_with(c.path));
        EXPECT_FALSE(window->right_sidebar_open());
        // The next round toggles the panel again, so this slide has to be over first.
        ASSERT_TRUE(wait_until([&] { return slid_out(); })) << c.entry;
    }
}

// Closing must not depend on whether the link could be opened.
TEST_F(RightMenuPanelTest, NoBrowserStillClosesThePanel) {
    panel->set_url_opener([](const std::string&) { return false; });
    open_panel();
    QTest::mouseClick(entry("FAQs"), Qt::LeftButton);
    EXPECT_FALSE(window->right_sidebar_open());
    EXPECT_TRUE(wait_until([&] { return slid_out(); }));
}

// The tab is checked while the slide is still running, because a later switch would show the wrong
// tab first. The stack's index is checked only once the slide has ended.
TEST_F(RightMenuPanelTest, AboutUsFromOverviewSlidesToSettingsAlreadyOnAbout) {
    ASSERT_EQ(window->stack->currentIndex(), AppPages::OVERVIEW);
    open_panel();
    QTest::mouseClick(entry("About Us"), Qt::LeftButton);
    EXPECT_TRUE(window->transition_running());
    EXPECT_EQ(settings_tabs()->currentIndex(), AppSettingsTabs::ABOUT) << "set before the page slides in";
    EXPECT_EQ(window->sidebar->currentRow(), AppPages::SETTINGS);
    EXPECT_FALSE(window->right_sidebar_open()) << "the panel slides out meanwhile";
    ASSERT_TRUE(wait_until([&] { return !window->transition_running() && slid_out(); }));
    EXPECT_EQ(window->stack->currentIndex(), AppPages::SETTINGS);
}

// With Settings already current there is no page to slide to, so the entry moves the tab from
// Schedule to General and starts no transition.
TEST_F(RightMenuPanelTest, SettingsWhileSettingsIsShownOnlyChangesTheTab) {
    window->open_sidebar_page(AppPages::SETTINGS);
    settings_tabs()->setCurrentIndex(AppSettingsTabs::SCHEDULE);
    open_panel();
    QTest::mouseClick(entry("Settings"), Qt::LeftButton);
    EXPECT_FALSE(window->transition_running());
    EXPECT_EQ(settings_tabs()->currentIndex(), AppSettingsTabs::GENERAL);
    EXPECT_FALSE(window->right_sidebar_open());
    EXPECT_TRUE(wait_until([&] { return slid_out(); }));
}

TEST_F(RightMenuPanelTest, CheckForUpdatesAsksTheWindowThenCloses) {
    open_panel();
    QTest::mouseClick(entry("Check for updates"), Qt::LeftButton);
    bool logged = false;
    // The log table may hold other rows, so each is looked at and one match is enough. A null
    // message counts as empty text.
    for (const auto& row : window->database->fetch_pending_logs({"error_message"}, "system_logs")) {
        logged |= sql_text(row["error_message"]).value_or("") == "Check for updates requested.";
    }
    EXPECT_TRUE(logged);
    EXPECT_FALSE(window->right_sidebar_open());
    EXPECT_TRUE(wait_until([&] { return slid_out(); }));
}

// A close while the panel slides out must not bring it back.
TEST_F(RightMenuPanelTest, CloseCrossAndEntriesDuringTheSlideOutKeepItGoing) {
    open_panel();
    QTest::mouseClick(panel->close_button, Qt::LeftButton);
    EXPECT_FALSE(window->right_sidebar_open());
    // The wait ends as soon as the panel has left its resting place, so the clicks that follow
    // fall into the slide and not before it.
    ASSERT_TRUE(wait_until([&] { return panel->x() > window->centralWidget()->width() - 260; }));  // under way
    // The second click shows that the cross closes and does not toggle: a toggle would bring the
    // panel back.
    QTest::mouseClick(panel->close_button, Qt::LeftButton);
    EXPECT_FALSE(window->right_sidebar_open());
    QTest::mouseClick(entry("FAQs"), Qt::LeftButton);
    EXPECT_EQ(opened, std::vector<std::string>{WebLinks::SUPPORT_LINK}) << "the entry's action still runs";
    EXPECT_FALSE(window->right_sidebar_open());
    EXPECT_TRUE(wait_until([&] { return slid_out(); }));
}

// Outside the main window the panel still opens its pages, through the
// desktop's default handler, and skips what only the window can do.
TEST(RightSidebarAlone, OpensLinksThroughTheDesktopHandlerAndSkipsWindowSteps) {
    test::qt_app();
    test::DesktopHandlerStandIn handler;
    const auto record = handler.record();

    RightSidebar panel;
    // There is no main window around this panel, so these three calls and the close after them
    // must return without doing anything.
    panel.open_settings();
    panel.open_about();
    panel.open_check_updates();
    panel._close_sidebar();
    panel._open_url(WebLinks::CONTACT_US);

    ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(record); }));
    // The record must hold exactly this address, the one passed to _open_url.
    EXPECT_EQ(test::read_file(record), WebLinks::CONTACT_US);
}

TEST(RightSidebarAlone, ItsSheetsParseWithoutWarnings) {
    test::qt_app();
    // Created before the panel, so that warnings raised while its style sheets are set are caught
    // as well.
    test::WarningCatcher catcher;
    RightSidebar panel;
    panel.show();
    panel.grab();  // polishes and paints every child
    EXPECT_TRUE(catcher.messages().isEmpty()) << catcher.messages().join("\n").toStdString();
}

// The button may draw nothing but its cross, whether at rest, hovered, pressed or focused.
TEST(CloseButton, DrawsOnlyItsCrossInEveryState) {
    test::qt_app();
    QWidget page;
    page.setStyleSheet("background: #171c2c;");
    page.resize(60, 60);
    auto* button = new CloseButton(&page);
    button->setFixedSize(30, 30);
    button->move(10, 10);
    page.show();
    // Grabs the page and not the button, so the page's colour shows wherever the button paints
    // nothing, and a background of its own would stand out.
    const auto shot = [&] { return page.grab(button->geometry()).toImage(); };
    const QImage rest = shot();
    EXPECT_EQ(rest.pixelColor(15, 15), QColor(Qt::white)) << "the diagonals cross in the middle";
    EXPECT_EQ(rest.pixelColor(11, 11).lightness() > 150, true) << "the cross starts 11 px in";
    // (2, 2), (8, 8) and (22, 22) lie on the diagonal before and after the cross, the other two
    // between its arms.
    for (const QPoint& p : {QPoint(2, 2), QPoint(8, 8), QPoint(15, 4), QPoint(27, 15), QPoint(22, 22)}) {
        EXPECT_EQ(rest.pixelColor(p), QColor("#171c2c")) << p.x() << "," << p.y();
    }
    // An 8-px cross from 11 to 19 on both axes, so it sits exactly in the middle.
    int asymmetry = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            const int here = rest.pixelColor(x, y).lightness();
            // Compares each pixel with its partner after a half turn and with its left-right
            // mirror image. In a 30-px square, column 11 pairs with 29 - 11 = 18. The largest
            // difference is kept.
            asymmetry = std::max({asymmetry, std::abs(here - rest.pixelColor(29 - x, 29 - y).lightness()),
                                  std::abs(here - rest.pixelColor(29 - x, y).lightness())});
        }
    }
    // Allows small differences in the blended edge pixels. A cross off the middle by a whole pixel
    // would set bright pixels against dark ones and go far beyond 8.
    EXPECT_LE(asymmetry, 8);
    // Hover, press and focus are now on together, and the picture must still equal the one at rest
    // pixel for pixel.
    QTest::mouseMove(button, QPoint(15, 15));
    EXPECT_TRUE(button->underMouse());
    button->setDown(true);
    button->setFocus();
    EXPECT_EQ(shot(), rest);
}

}  // namespace
}  // namespace quorvane
