/*
 * Exercises the program's message box in its confirm, one-button and scrollable forms: the result
 * each way of closing gives, its sheets, its size limits, its fade and where it opens. The calls
 * that run the box modally block until it closes, so those cases first arm when_box_opens(), whose
 * timers fire inside the modal event loop and act on the box from there. The other cases build the
 * box directly, and show it only where painted or laid-out state matters. test::ui_app() comes
 * first in each case because the widgets need the application.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <functional>

#include "ui/message_box.h"
#include "ui/ui_test_app.h"

using namespace quorvane;

namespace {

// Acts on the box that the next modal run opens, once it is up.
void when_box_opens(std::function<void(AppMessageBox*)> act) {
    // Nothing runs until an event loop does, so the caller can arm this and then enter the
    // blocking call. The action is captured by value because it runs after this function has
    // returned.
    QTimer::singleShot(0, [act] {
        auto* timer = new QTimer();
        QObject::connect(timer, &QTimer::timeout, [timer, act] {
            // The box may not be up at the first tick; a null pointer or a modal widget of another
            // type just means trying again 10 ms later.
            auto* box = qobject_cast<AppMessageBox*>(QApplication::activeModalWidget());
            if (box != nullptr && box->isVisible()) {
                // Stopped before acting, so that an action which runs the event loop cannot be
                // triggered a second time.
                timer->stop();
                // The timer is inside its own timeout signal here, so it must not be deleted
                // directly.
                timer->deleteLater();
                act(box);
            }
        });
        timer->start(10);
    });
}

}  // namespace

// A confirm box must not agree by accident: of the ways to end it tried here, only a click on OK
// gives true, and Enter counts as Cancel.
TEST(AppMessageBox, AskConfirmIsTrueOnlyForOk) {
    test::ui_app();
    struct Case {
        const char* what;
        std::function<void(AppMessageBox*)> act;
        bool expected;
    };
    const Case cases[] = {
        {"OK", [](AppMessageBox* b) { QTest::mouseClick(b->ok_button(), Qt::LeftButton); }, true},
        {"Cancel", [](AppMessageBox* b) { QTest::mouseClick(b->cancel_button(), Qt::LeftButton); }, false},
        {"Escape", [](AppMessageBox* b) { QTest::keyClick(b, Qt::Key_Escape); }, false},
        {"closed", [](AppMessageBox* b) { b->close(); }, false},
        {"Enter picks Cancel", [](AppMessageBox* b) { QTest::keyClick(b, Qt::Key_Return); }, false},
    };
    for (const Case& c : cases) {
        // Has to come before ask_confirm(), which returns only once the box has been closed.
        when_box_opens(c.act);
        EXPECT_EQ(AppMessageBox::ask_confirm("Automatic Scan", "Start a scan now?"), c.expected) << c.what;
    }
}

TEST(AppMessageBox, OneButtonFormsEndOnOkOrEnter) {
    test::ui_app();
    // Both functions have the same signature, so one loop can call them through a pointer.
    for (auto show : {&AppMessageBox::success, &AppMessageBox::error}) {
        bool seen = false;
        when_box_opens([&](AppMessageBox* b) {
            // Proves that the action ran; without it, a form that returned without opening a box
            // would skip the checks in the action unnoticed.
            seen = true;
            EXPECT_EQ(b->cancel_button(), nullptr);
            QTest::keyClick(b, Qt::Key_Return);
        });
        show("Title", "Message", nullptr);
        EXPECT_TRUE(seen);
    }
    AppMessageBox box("Title", "Message");
    when_box_opens([](AppMessageBox* b) { QTest::mouseClick(b->ok_button(), Qt::LeftButton); });
    EXPECT_EQ(box.exec(), QDialog::Accepted);
    AppMessageBox closed("Title", "Message", AppMessageBox::ERROR);
    when_box_opens([](AppMessageBox* b) { b->close(); });
    EXPECT_EQ(closed.exec(), QDialog::Rejected);
}

TEST(AppMessageBox, OnlySuccessIsBlue) {
    test::ui_app();
    struct Case {
        QString type;
        QString accent;
        QString hover;
    };
    // The type is matched exactly: "Success" with a capital gets the red accent, just like "error"
    // and "warning".
    const Case cases[] = {
        {"success", "#2b7cff", "#1f5fd6"},
        {"error", "#e81123", "#c50f1f"},
        {"warning", "#e81123", "#c50f1f"},
        {"Success", "#e81123", "#c50f1f"},
    };
    for (const Case& c : cases) {
        AppMessageBox box("T", "M", c.type);
        const QString sheet = box.frame_style();
        EXPECT_TRUE(sheet.contains("border: 2px solid " + c.accent)) << c.type.toStdString();
        EXPECT_TRUE(sheet.contains("QPushButton:hover {\n    background-color: " + c.hover)) << c.type.toStdString();
        auto* frame = box.findChild<QFrame*>("DialogFrame");
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->styleSheet(), sheet);
        // The 2-px rule under the title carries the accent too.
        bool rule_found = false;
        for (QFrame* f : box.findChildren<QFrame*>()) {
            if (f->frameShape() == QFrame::HLine && f->height() == 2) {
                rule_found = f->styleSheet().contains(c.accent);
            }
        }
        EXPECT_TRUE(rule_found) << c.type.toStdString();
    }
}

TEST(AppMessageBox, SheetsOfEveryFormParseWithoutWarnings) {
    test::ui_app();
    struct Form {
        bool scrollable, confirm;
    };
    for (const QString& type : {AppMessageBox::SUCCESS, AppMessageBox::ERROR}) {
        for (const Form form : {Form{false, false}, Form{true, false}, Form{false, true}}) {
            // Made before the box, so that warnings raised while its sheets are being set in the
            // constructor are caught as well.
            test::WarningCatcher catcher;
            AppMessageBox box("T", "M", type, nullptr, form.scrollable, form.confirm);
            box.show();
            box.grab();  // polishes and paints every child
            box.close();
            EXPECT_TRUE(catcher.messages().isEmpty()) << type.toStdString() << form.scrollable << form.confirm << ": "
                                                      << catcher.messages().join("\n").toStdString();
        }
    }
}

TEST(AppMessageBox, WindowIsAFramelessTranslucentModalCard) {
    test::ui_app();
    AppMessageBox box("Title", "Message");
    EXPECT_TRUE(box.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(box.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(box.isModal());
    EXPECT_EQ(box.size(), QSize(420, 180));
    EXPECT_EQ(box.styleSheet(), "background: transparent;");
    EXPECT_EQ(box.title_label()->font().pointSize(), 14);
    EXPECT_TRUE(box.title_label()->font().bold());
    EXPECT_FALSE(box.title_label()->wordWrap());
    EXPECT_TRUE(box.message_label()->wordWrap());
    EXPECT_EQ(box.findChild<QScrollArea*>(), nullptr) << "the plain form does not scroll";
    EXPECT_EQ(box.ok_button()->minimumHeight(), 36);
}

// A QLabel left at its default format guesses whether its text is rich, so a path or a driver name
// with angle brackets could be shown as markup. Plain text keeps the characters as given.
TEST(AppMessageBox, OutsideTextIsNeverMarkup) {
    test::ui_app();
    AppMessageBox box("<h1>Driver Scan Error</h1>", "<a href='x'>C:\\Users\\me</a> & more");
    EXPECT_EQ(box.title_label()->textFormat(), Qt::PlainText);
    EXPECT_EQ(box.message_label()->textFormat(), Qt::PlainText);
    EXPECT_EQ(box.message_label()->text(), "<a href='x'>C:\\Users\\me</a> & more");
}

TEST(AppMessageBox, ScrollableFormScrollsALongMessageInsideTheCard) {
    test::ui_app();
    QString long_text;
    // Eighty lines cannot fit into a card 300 pixels high, so the scroll bar has to appear.
    for (int i = 0; i < 80; ++i) {
        long_text += QString("Line %1 of a long traceback\n").arg(i);
    }
    AppMessageBox box("Error", long_text, AppMessageBox::ERROR, nullptr, true);
    EXPECT_EQ(box.size(), QSize(420, 300));
    box.show();
    // The scroll bar's visibility and the widgets' places are only settled once the window is on
    // screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    auto* scroll = box.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scroll->widgetResizable());
    EXPECT_EQ(scroll->frameWidth(), 0) << "the area draws no frame";
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    // The program's slim bar: a sheet reaching the bar only in part has the
    // style draw it as a wide column of hollow boxes.
    EXPECT_EQ(scroll->verticalScrollBar()->width(), 6);
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    EXPECT_LE(box.height(), 300 + 1) << "the card does not grow with the message";
    // A widget's position is relative to its parent, so the button's corner is mapped to the box
    // before it is compared with the box's height.
    const QPoint ok = box.ok_button()->mapTo(&box, QPoint(0, 0));
    EXPECT_LT(ok.y() + box.ok_button()->height(), box.height()) << "OK stays inside the card";

    AppMessageBox short_box("Error", "Short", AppMessageBox::ERROR, nullptr, true);
    short_box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&short_box));
    auto* short_scroll = short_box.findChild<QScrollArea*>();
    EXPECT_FALSE(short_scroll->verticalScrollBar()->isVisible());
    // The label's y is measured inside its parent, so a message centred in the scroll area would
    // give a larger value.
    EXPECT_LT(short_box.message_label()->y(), 10) << "a short message sits at the top";
}

TEST(AppMessageBox, NeverGrowsPastTheWindowItOpensOverALongMessageScrollsInside) {
    test::ui_app();
    QWidget window;
    window.resize(1100, 640);
    // The boxes get this child as parent, yet the limit in the cases is 640, the height of the
    // window around it.
    auto* page = new QWidget(&window);
    QString long_text;
    // The text has no line breaks, so its height comes from word wrapping alone.
    for (int i = 0; i < 60; ++i) long_text += QString("Driver %1: no driver package for it in the backup; ").arg(i);
    QString some_lines;
    for (int i = 0; i < 6; ++i) some_lines += QString("Line %1 of a message that needs a few lines\n").arg(i);
    const struct {
        const char* name;
        QWidget* parent;
        bool scrollable;
        int limit;
    } cases[] = {
        {"plain form over the window", page, false, 640},
        {"scrollable form over the window", page, true, 640},
        {"plain form without a parent", nullptr, false, QApplication::primaryScreen()->availableGeometry().height()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppMessageBox box("Restore Error", long_text, AppMessageBox::ERROR, c.parent, c.scrollable);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        EXPECT_LE(box.height(), c.limit);
        // A long message scrolls even in the form that was not asked to be scrollable.
        auto* scroll = box.findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr) << "the long message scrolls";
        EXPECT_TRUE(scroll->isAncestorOf(box.message_label()));
        EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
        EXPECT_EQ(scroll->verticalScrollBar()->width(), 6);
        const QPoint ok = box.ok_button()->mapTo(&box, QPoint(0, 0));
        EXPECT_LE(ok.y() + box.ok_button()->height(), box.height()) << "OK stays inside the card";
        // Measures from the bottom of the scroll area to the top of OK, both in box coordinates; a
        // large gap would mean that height is wasted while the text scrolls.
        EXPECT_LT(ok.y() - (scroll->mapTo(&box, QPoint(0, 0)).y() + scroll->height()), 80)
            << "the text runs down to the buttons";
    }
    // A message that fits the window makes the box taller and does not scroll.
    AppMessageBox fits("Restore Error", some_lines, AppMessageBox::ERROR, page);
    // Read without showing the box, so the height must already be settled when the constructor
    // returns.
    EXPECT_GT(fits.height(), 180);
    EXPECT_LE(fits.height(), 640);
    EXPECT_EQ(fits.findChild<QScrollArea*>(), nullptr);
}

TEST(AppMessageBox, FadesInOverAQuarterSecond) {
    test::ui_app();
    AppMessageBox box("Title", "Message");
    // The box starts fully transparent, so it would stay invisible if the fade were not started on
    // show.
    EXPECT_EQ(box.windowOpacity(), 0.0);
    ASSERT_NE(box.fade_anim(), nullptr);
    EXPECT_EQ(box.fade_anim()->duration(), 250);
    EXPECT_EQ(box.fade_anim()->easingCurve().type(), QEasingCurve::OutCubic);
    box.show();
    // Keeps the event loop running until the fade has ended; 3 seconds leave a slow machine plenty
    // of room beyond the 250 ms.
    QTRY_COMPARE_WITH_TIMEOUT(box.windowOpacity(), 1.0, 3000);
}

TEST(AppMessageBox, BoxWithAParentOpensOverItsWindow) {
    test::ui_app();
    QWidget window;
    window.setGeometry(120, 100, 560, 420);  // inside the offscreen screen
    auto* page = new QWidget(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QPoint centre;
    when_box_opens([&](AppMessageBox* b) {
        // Taken while the box is still open; exec() returns only after accept(), so centre is set
        // by the time it is compared.
        centre = b->geometry().center();
        b->accept();
    });
    AppMessageBox box("Saved", "Settings saved.", AppMessageBox::SUCCESS, page);
    box.exec();
    // For the geometry above, the centre is x = (120 + 679) / 2 = 399 and y = (100 + 519) / 2 =
    // 309 in whole numbers. The tolerance of 2 absorbs such rounding.
    EXPECT_NEAR(centre.x(), window.geometry().center().x(), 2);
    EXPECT_NEAR(centre.y(), window.geometry().center().y(), 2);

    when_box_opens([&](AppMessageBox* b) {
        centre = b->geometry().center();
        b->accept();
    });
    AppMessageBox orphan("Registration failed", "Could not register.", AppMessageBox::ERROR, nullptr, true);
    orphan.exec();
    const QPoint screen = QApplication::primaryScreen()->availableGeometry().center();
    EXPECT_NEAR(centre.x(), screen.x(), 2) << "no parent: centred on the screen";
    EXPECT_NEAR(centre.y(), screen.y(), 2);
}
