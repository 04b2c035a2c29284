// The navigation column and the title bar.

#include <gtest/gtest.h>

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <optional>

#include "app/left_sidebar.h"
#include "app/title_bar.h"
#include "window_fixture.h"

namespace quorvane {
namespace {

// `button` is the one that changed and `held` those down during the event, which is why a move
// passes NoButton with the left button held. Without `global` the screen position is worked out
// from where the widget is now, which is wrong for a drag that moves the widget itself.
void mouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
           std::optional<QPoint> global = std::nullopt) {
    QMouseEvent event(type, at, global.value_or(widget->mapToGlobal(at)), button, held, Qt::NoModifier);
    // Delivered before the call returns, so a test can check the effect on its next line.
    QApplication::sendEvent(widget, &event);
}

// A click as the user makes it: delivered to whatever lies under the point.
void click_at(QWidget* top, QPoint at) {
    // Hidden children are passed over, and a point on no child gives null, so `top` itself then
    // takes the click. Press and release both go to the target found here, even if the press
    // changes what lies under the point.
    QWidget* target = top->childAt(at);
    if (!target) target = top;
    const QPoint local = target->mapFrom(top, at);
    mouse(target, QEvent::MouseButtonPress, local, Qt::LeftButton, Qt::LeftButton);
    mouse(target, QEvent::MouseButtonRelease, local, Qt::LeftButton, Qt::NoButton);
}

QPoint centre_of(QWidget* top, QWidget* child) { return child->mapTo(top, child->rect().center()); }

class SidebarTest : public ::testing::Test {
protected:
    void SetUp() override {
        column.resize(100, 538);
        column.show();
        test::wait_until([&] { return column.isVisible(); });
    }
    // Declared before the column because members are built in order and a widget needs the
    // application to exist first.
    QApplication& app = test::qt_app();
    LeftSidebar column;
};

TEST_F(SidebarTest, StartsExpandedOnOverview) {
    EXPECT_EQ(column.width(), 100);
    EXPECT_EQ(column.toggle_button()->text(), QString::fromUtf8("\u2630"));
    EXPECT_EQ(column.currentRow(), 0);
    // Asserted rather than expected, since the loop below indexes six rows.
    ASSERT_EQ(column.buttons().size(), 6u);
    EXPECT_TRUE(column.buttons()[0]->is_selected());
    const char* labels[] = {"Overview", "Scan", "Backup", "Restore", "Cleaner", "Settings"};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(column.buttons()[i]->text_label()->text(), labels[i]);
    for (auto* row : column.buttons()) EXPECT_FALSE(row->icon_label()->pixmap().isNull());
}

TEST_F(SidebarTest, ClicksAnnounceOnlyANewRow) {
    QSignalSpy changed(&column, &LeftSidebar::currentRowChanged);
    // Row 0 is already current, so clicking it must stay silent.
    click_at(&column, centre_of(&column, column.buttons()[0]->text_label()));
    EXPECT_EQ(changed.count(), 0);
    // This click lands on a child of the row, its icon, and must still select the row.
    click_at(&column, centre_of(&column, column.buttons()[3]->icon_label()));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toInt(), 3);
    EXPECT_EQ(column.currentRow(), 3);
    EXPECT_FALSE(column.buttons()[0]->is_selected());
    EXPECT_TRUE(column.buttons()[3]->styleSheet().contains("#2f3340"));
    EXPECT_TRUE(column.buttons()[0]->styleSheet().contains("#aab4c8"));

    // Setting the row from code moves the selection without a signal: the count stays at the 1
    // from the click above.
    column.setCurrentRow(5);
    EXPECT_EQ(column.currentRow(), 5);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(SidebarTest, CollapseKeepsSelectionAndHidesLabels) {
    column.setCurrentRow(2);
    column.toggle_button()->click();
    EXPECT_EQ(column.width(), 60);
    EXPECT_EQ(column.toggle_button()->text(), QString::fromUtf8("\u203a"));
    for (auto* row : column.buttons()) EXPECT_FALSE(row->text_label()->isVisible());
    EXPECT_TRUE(column.buttons()[0]->icon_label()->styleSheet().contains("padding-left: 0px"));
    // The second toggle must bring back the width and the icon's padding, with row 2 selected
    // throughout.
    column.toggle_button()->click();
    EXPECT_EQ(column.width(), 100);
    EXPECT_TRUE(column.buttons()[0]->icon_label()->styleSheet().contains("padding-left: 10px"));
    EXPECT_EQ(column.currentRow(), 2);
}

TEST_F(SidebarTest, ShieldSwallowsClicksAtEitherWidth) {
    QSignalSpy changed(&column, &LeftSidebar::currentRowChanged);
    for (bool collapsed : {false, true}) {
        if (collapsed) column.toggle_button()->click();
        const int width = column.width();
        column.block_interaction();
        // Blocked twice but unblocked once per round: blocks do not add up, or the click after the
        // loop would still be swallowed.
        column.block_interaction();
        test::wait_until([&] { return column.shield()->geometry() == column.rect(); });
        EXPECT_EQ(column.shield()->geometry(), column.rect());
        click_at(&column, centre_of(&column, column.buttons()[4]));
        // The toggle is under the shield too; a click that got through would change the width.
        click_at(&column, centre_of(&column, column.toggle_button()));
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(column.width(), width);
        column.unblock_interaction();
    }
    // The column is still collapsed here, so this also shows that the rows answer clicks at 60px.
    click_at(&column, centre_of(&column, column.buttons()[4]));
    EXPECT_EQ(changed.count(), 1);
}

class TitleBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a frame, pos() is also where the window's content starts, so drags can be
        // compared by pos() alone.
        window.setWindowFlags(Qt::FramelessWindowHint);
        window.setGeometry(100, 100, 600, 300);
        bar = new TitleBar(&window);
        // The window owns the bar from here on and deletes it, so the fixture keeps only a plain
        // pointer.
        bar->setParent(&window);
        bar->setGeometry(0, 0, 600, 42);
        window.show();
        test::wait_until([&] { return window.isVisible(); });
    }
    QApplication& app = test::qt_app();
    QWidget window;
    TitleBar* bar = nullptr;
};

TEST_F(TitleBarTest, DragsOnlyFromEmptyPartsWithTheLeftButton) {
    const QPoint empty(300, 21);
    const QPoint start = window.pos();
    // The pointer's screen positions; the bar moves under it.
    const QPoint screen = bar->mapToGlobal(empty);
    mouse(bar, QEvent::MouseButtonPress, empty, Qt::LeftButton, Qt::LeftButton, screen);
    // Both moves are given from the press point, so the window must end at 35, 12. Adding the two
    // up would put it at 65, 24.
    mouse(bar, QEvent::MouseMove, empty, Qt::NoButton, Qt::LeftButton, screen + QPoint(30, 12));
    mouse(bar, QEvent::MouseMove, empty, Qt::NoButton, Qt::LeftButton, screen + QPoint(35, 12));
    EXPECT_EQ(window.pos(), start + QPoint(35, 12));
    mouse(bar, QEvent::MouseButtonRelease, empty, Qt::RightButton, Qt::LeftButton);  // any button ends it
    mouse(bar, QEvent::MouseMove, empty + QPoint(80, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(window.pos(), start + QPoint(35, 12));

    const QPoint moved = window.pos();
    // Neither a right press nor a left press on the caption may start a drag, even though the
    // moves after them report the left button as held.
    mouse(bar, QEvent::MouseButtonPress, empty, Qt::RightButton, Qt::RightButton);
    mouse(bar, QEvent::MouseMove, empty + QPoint(10, 0), Qt::NoButton, Qt::LeftButton);
    const QPoint on_caption = bar->title->geometry().center();
    mouse(bar, QEvent::MouseButtonPress, on_caption, Qt::LeftButton, Qt::LeftButton);
    mouse(bar, QEvent::MouseMove, on_caption + QPoint(10, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(window.pos(), moved);
}

TEST_F(TitleBarTest, ButtonsAndNames) {
    EXPECT_EQ(bar->objectName(), "TitleBar");
    EXPECT_EQ(bar->height(), 42);
    EXPECT_EQ(bar->title->text(), "Quorvane");
    EXPECT_EQ(bar->side_menu_btn->objectName(), "MenuButton");
    EXPECT_EQ(bar->min_btn->text(), QString::fromUtf8("\u2014"));
    EXPECT_EQ(bar->close_btn->objectName(), "CloseButton");
    bar->side_menu_btn->click();  // a window without a right panel: nothing happens
    bar->min_btn->click();
    EXPECT_TRUE(window.isMinimized());
    // Qt still counts a minimised window as visible, so the last check is met by closing, not by
    // the minimising before it.
    bar->close_btn->click();
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace quorvane
