#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "ui/busy_overlay.h"
#include "ui/spinning_loader.h"
#include "ui/styles/styles.h"
#include "ui/ui_test_app.h"

using namespace quorvane;

namespace {

// A fixed-size window with a "title bar" button under the overlay, as the main window holds it.
struct Window {
    QWidget window;
    QPushButton* close = nullptr;
    BusyOverlay* overlay = nullptr;

    Window() {
        window.setFixedSize(1100, 640);
        auto* layout = new QVBoxLayout(&window);
        close = new QPushButton("✕");
        close->setObjectName("CloseButton");
        layout->addWidget(close, 0, Qt::AlignRight | Qt::AlignTop);
        layout->addStretch();
        overlay = new BusyOverlay(&window);
        styles::apply_dark_theme(&window);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    void click_at_close() {
        const QPoint centre = close->mapTo(&window, close->rect().center());
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, centre);
    }
};

QString label_text(const BusyOverlay* o) { return o->label()->text(); }

}  // namespace

TEST(BusyOverlay, BuiltHiddenOverTheWholeParent) {
    test::ui_app();
    Window w;
    EXPECT_FALSE(w.overlay->isVisible());
    EXPECT_EQ(w.overlay->geometry(), w.window.rect());
    EXPECT_TRUE(w.overlay->testAttribute(Qt::WA_StyledBackground));
    EXPECT_EQ(w.overlay->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(w.overlay->spinner()->size(), QSize(20, 20));
    EXPECT_EQ(SpinningLoader().size(), QSize(22, 22));
}

TEST(BusyOverlay, FirstShowIsCentredTwentyAboveWithOneDot) {
    test::ui_app();
    Window w;
    w.overlay->show_overlay(BusyOverlay::CENTER_Y_MINUS_20);
    EXPECT_TRUE(w.overlay->isVisible());
    EXPECT_EQ(label_text(w.overlay), "Please wait .");
    EXPECT_EQ(w.overlay->spinner()->angle(), 0);
    EXPECT_EQ(w.overlay->text_alpha(), 80) << "the pulse starts low";
    EXPECT_TRUE(w.overlay->label()->styleSheet().contains("rgba(255, 255, 255, 80)"));
    const QWidget* c = w.overlay->container();
    EXPECT_EQ(c->x(), (1100 - c->width()) / 2);
    EXPECT_EQ(c->y(), (640 - c->height()) / 2 - 20);
    EXPECT_EQ(w.overlay->label()->textFormat(), Qt::PlainText);
}

// A page whose title lies where the window puts the text: the text moves off it
// as little as it must, and back once the title has gone.
TEST(BusyOverlay, TheTextKeepsOffTheTextsBeneath) {
    test::ui_app();
    Window w;
    auto* title = new QLabel("Installation Complete!", &w.window);
    title->setStyleSheet("font-size: 30px; font-weight: 700;");
    title->adjustSize();
    title->move((1100 - title->width()) / 2, 640 / 2 - 30);
    title->show();
    w.overlay->raise();
    w.overlay->show_overlay(BusyOverlay::CENTER_Y_MINUS_20);
    const QWidget* c = w.overlay->container();
    const QRect text = title->geometry();
    EXPECT_FALSE(c->geometry().intersects(text));
    EXPECT_EQ(c->x(), (1100 - c->width()) / 2);
    EXPECT_LE(c->geometry().bottom(), text.top()) << "moved up, the nearer way";
    EXPECT_GE(c->geometry().bottom(), text.top() - 12) << "and no further than it must";
    w.overlay->hide_overlay();

    title->hide();
    w.overlay->show_overlay(BusyOverlay::CENTER_Y_MINUS_20);
    EXPECT_EQ(c->y(), (640 - c->height()) / 2 - 20);
}

TEST(BusyOverlay, DotsCycleAndThePulseTurnsAtTheTop) {
    test::ui_app();
    Window w;
    w.overlay->show_overlay(BusyOverlay::CENTER_Y_MINUS_20);
    QTRY_COMPARE_WITH_TIMEOUT(label_text(w.overlay), QString("Please wait .."), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(label_text(w.overlay), QString("Please wait ..."), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(label_text(w.overlay), QString("Please wait ."), 5000);

    // Up to full white, then back down.
    QTRY_VERIFY_WITH_TIMEOUT(w.overlay->text_alpha() >= 250, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(w.overlay->text_alpha() <= 120, 5000);
    EXPECT_EQ(w.overlay->spinner()->color().alpha(), w.overlay->text_alpha()) << "arc and text pulse together";
    EXPECT_TRUE(w.overlay->spinner()->is_running());
}

TEST(BusyOverlay, HidingKeepsTheDotCount) {
    test::ui_app();
    Window w;
    w.overlay->show_overlay(BusyOverlay::CENTER_Y_MINUS_20);
    QTRY_COMPARE_WITH_TIMEOUT(w.overlay->dot_count(), 3, 5000);
    w.overlay->hide_overlay();
    EXPECT_FALSE(w.overlay->spinner()->is_running());
    w.overlay->show_overlay(BusyOverlay::CENTER_Y_MINUS_20);
    EXPECT_EQ(label_text(w.overlay), "Please wait ...");
    EXPECT_EQ(w.overlay->text_alpha(), 80) << "the pulse restarts low";
}

TEST(BusyOverlay, IsASwitchNotACounter) {
    test::ui_app();
    Window w;
    w.overlay->show_overlay(BusyOverlay::CENTER_Y_MINUS_20);
    w.overlay->show_overlay(BusyOverlay::CENTER_Y_MINUS_20);
    w.overlay->hide_overlay();
    EXPECT_FALSE(w.overlay->isVisible());
    w.overlay->hide_overlay();
    EXPECT_FALSE(w.overlay->isVisible());
    w.overlay->show_overlay(BusyOverlay::CENTER_Y_MINUS_20);
    EXPECT_TRUE(w.overlay->isVisible());
}

TEST(BusyOverlay, PositionsOtherThanTheMarker) {
    test::ui_app();
    Window w;
    w.overlay->show_overlay(QPoint(100, 50));
    EXPECT_EQ(w.overlay->container()->pos(), QPoint(100, 50));

    const QWidget* c = w.overlay->container();
    const QPoint centred((1100 - c->width()) / 2, (640 - c->height()) / 2);
    w.overlay->show_overlay(QString("top"));
    EXPECT_EQ(c->pos(), centred);
    w.overlay->show_overlay();
    EXPECT_EQ(c->pos(), centred);
}

TEST(BusyOverlay, SetTextShowsAtTheNextRefresh) {
    test::ui_app();
    Window w;
    w.overlay->set_text("Loading");
    EXPECT_FALSE(label_text(w.overlay).startsWith("Loading"));
    w.overlay->show_overlay();
    EXPECT_EQ(label_text(w.overlay), "Loading .");
}

// While shown, a click on the title bar's close button reaches nothing beneath.
TEST(BusyOverlay, SwallowsTheMouseWhileShown) {
    test::ui_app();
    Window w;
    QSignalSpy clicked(w.close, &QPushButton::clicked);
    w.overlay->show_overlay(BusyOverlay::CENTER_Y_MINUS_20);
    w.click_at_close();
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(w.window.childAt(w.close->mapTo(&w.window, w.close->rect().center())), w.overlay);

    w.overlay->hide_overlay();
    w.click_at_close();
    EXPECT_EQ(clicked.count(), 1) << "the same click works once the overlay is gone";
}

TEST(BusyOverlay, DimsTheWindowLightly) {
    test::ui_app();
    Window w;
    const QColor before = w.window.grab().toImage().pixelColor(5, 600);
    w.overlay->show_overlay();
    const QColor after = w.window.grab().toImage().pixelColor(5, 600);
    // rgba(0, 0, 0, 40) over the background: each channel scaled by 215/255.
    for (auto [b, a] :
         {std::pair{before.red(), after.red()}, {before.green(), after.green()}, {before.blue(), after.blue()}}) {
        EXPECT_NEAR(a, b * 215 / 255, 2);
    }
}

namespace {

// Highest alpha in the quarter below and right of the centre, which at angle 0
// only the track ring crosses (the arc runs counter-clockwise from three o'clock).
int track_alpha(SpinningLoader& spinner) {
    QImage image(spinner.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    spinner.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    int best = 0;
    for (int y = 12; y < image.height(); ++y) {
        for (int x = 12; x < image.width(); ++x) {
            if (std::abs(x - y) <= 1) {
                best = std::max(best, image.pixelColor(x, y).alpha());
            }
        }
    }
    return best;
}

}  // namespace

TEST(BusyOverlay, TrackRingIsAFifthOfTheArcsAlpha) {
    test::ui_app();
    SpinningLoader spinner(nullptr, 22);
    EXPECT_EQ(spinner.angle(), 0);
    spinner.set_opacity(255);
    EXPECT_EQ(track_alpha(spinner), 51);
    spinner.set_opacity(80);
    EXPECT_EQ(track_alpha(spinner), 16);
}
