#include "ui/circular_progress_ring.h"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <numbers>

#include "ui/ui_test_app.h"

using namespace quorvane;
using Look = CircularProgressRing::Look;

namespace {

const QSizeF kDefault(275, 275);

CircularProgressRing::Frame frame(double value, const QString& text = {}, bool hovered = false, QSizeF size = kDefault,
                                  double t = 0) {
    return CircularProgressRing::frame_at(value, text, hovered, size, t);
}

}  // namespace

TEST(CircularProgressRing, ValueAndCaptionDecideWhatIsDrawn) {
    struct Case {
        double value;
        const char* text;
        Look look;
        int span;
        bool arc, full, dot;
        double glow;  // outside the start look
        const char* number;
        double number_left;  // relative to the centre
    };
    const Case cases[] = {
        {0, nullptr, Look::Percent, 0, false, false, false, 0, "0", -60},
        {100, nullptr, Look::Percent, 360, true, true, false, 20, "100", -70},
        {150, nullptr, Look::Percent, 540, true, true, false, 20, "150", -60},
        {-5, nullptr, Look::Percent, -18, false, false, false, 0, "-5", -60},
        {-0.5, nullptr, Look::Percent, -1, false, false, false, 0, "0", -60},
        {99.5, nullptr, Look::Percent, 358, true, false, true, 20, "99", -60},
        {99, nullptr, Look::Percent, 356, true, false, true, 20, "99", -60},
        {40, nullptr, Look::Percent, 144, true, false, true, 20, "40", -60},
        {40, "", Look::Percent, 144, true, false, true, 20, "40", -60},
        {100, "DONE", Look::Caption, 360, true, true, false, 20, "", 0},
        {40, "start", Look::Caption, 144, true, false, true, 20, "", 0},
        {0, "START", Look::Start, 360, true, true, false, -1, "", 0},
        {-3, "Start", Look::Start, 360, true, true, false, -1, "", 0},
        {40, "Start", Look::Start, 144, true, false, true, -1, "", 0},
    };
    for (const Case& c : cases) {
        const QString text = c.text ? QString::fromUtf8(c.text) : QString();
        SCOPED_TRACE(testing::Message() << c.value << " '" << (c.text ? c.text : "<none>") << "'");
        const auto f = frame(c.value, text);
        EXPECT_EQ(f.look, c.look);
        EXPECT_EQ(f.span_angle, c.span);
        EXPECT_EQ(f.draw_arc, c.arc);
        EXPECT_EQ(f.full_circle, c.full);
        EXPECT_EQ(f.draw_dot, c.dot);
        if (c.look != Look::Start) {
            EXPECT_DOUBLE_EQ(f.glow_base_alpha, c.glow);
            EXPECT_DOUBLE_EQ(f.blink_pulse, 0);
            EXPECT_EQ(f.arc_color, QColor(100, 120, 255, 255)) << "steady looks are opaque";
            EXPECT_EQ(f.text_color, QColor(240, 245, 255, 255));
        }
        EXPECT_FALSE(f.hover_disc);
        EXPECT_EQ(f.number, QString::fromUtf8(c.number));
        if (c.look == Look::Percent) {
            EXPECT_EQ(f.number_box, QRectF(137.5 + c.number_left, 137.5 - 35, 120, 60));
            EXPECT_EQ(f.percent_box, QRectF(137.5 + 40, 137.5 - 10, 30, 25));
        } else {
            EXPECT_EQ(f.caption_points, 20);
        }
    }
}

TEST(CircularProgressRing, SteadyGlowLayersFadeOutwards) {
    const auto f = frame(40);
    const std::array<int, 15> expected{20, 18, 17, 16, 14, 13, 12, 10, 9, 8, 6, 5, 3, 2, 1};
    EXPECT_EQ(f.glow_alphas, expected);
    EXPECT_EQ(frame(0).glow_alphas, (std::array<int, 15>{}));
}

TEST(CircularProgressRing, GeometryFollowsTheShorterSide) {
    struct Case {
        QSizeF size;
        QPointF centre;
        double radius;
        QRectF ring, disc;
    };
    const Case cases[] = {
        {{275, 275}, {137.5, 137.5}, 92.5, {45, 45, 185, 185}, {55, 55, 165, 165}},
        {{200, 200}, {100, 100}, 55, {45, 45, 110, 110}, {55, 55, 90, 90}},
        {{300, 200}, {150, 100}, 55, {95, 45, 110, 110}, {105, 55, 90, 90}},
    };
    for (const Case& c : cases) {
        const auto f = frame(25, {}, false, c.size);
        EXPECT_EQ(f.centre, c.centre);
        EXPECT_DOUBLE_EQ(f.radius, c.radius);
        EXPECT_EQ(f.ring_rect, c.ring);
        EXPECT_EQ(f.hover_disc_rect, c.disc);
        // A quarter ends at 3 o'clock.
        EXPECT_NEAR(f.dot_centre.x(), c.centre.x() + c.radius, 1e-9);
        EXPECT_NEAR(f.dot_centre.y(), c.centre.y(), 1e-9);
    }
}

TEST(CircularProgressRing, HoverWidensTheArcAndGrowsTheDotAndCaption) {
    const auto plain = frame(40, "DONE");
    const auto hovered = frame(40, "DONE", true);
    EXPECT_EQ(plain.arc_width, 10);
    EXPECT_EQ(hovered.arc_width, 12);
    EXPECT_EQ(plain.dot_radius, 5);
    EXPECT_EQ(hovered.dot_radius, 6);
    EXPECT_EQ(plain.dot_color, QColor(180, 190, 255));
    EXPECT_EQ(hovered.dot_color, QColor(200, 210, 255));
    EXPECT_EQ(hovered.text_color, QColor(255, 255, 255));
    EXPECT_EQ(plain.caption_points, 20);
    EXPECT_EQ(hovered.caption_points, 22);
    EXPECT_FALSE(hovered.hover_disc) << "only the start look has the disc";
    EXPECT_EQ(frame(40, {}, true).arc_width, 12);
    EXPECT_EQ(frame(40, {}, true).number, "40");
}

// The start look's pulse at its ends and its middle, at rest and hovered.
TEST(CircularProgressRing, StartPulseReachesItsEndValues) {
    struct Case {
        bool hovered;
        double t;
        double pulse;
        double glow;
        int arc_alpha;
        int text_alpha;
    };
    const double pi = std::numbers::pi;
    const Case cases[] = {
        {false, 0, 0.5, 37.5, 217, 207},       {false, pi / 10, 1, 50, 255, 255},  // sin(5t) = 1
        {false, 3 * pi / 10, 0, 25, 180, 160},                                     // sin(5t) = -1
        {true, 0, 0.5, 80, 217, 207},          {true, pi / 16, 1, 100, 255, 255},  // sin(8t) = 1
        {true, 3 * pi / 16, 0, 60, 180, 160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hovered " << c.hovered << " t " << c.t);
        const auto f = frame(100, "Start", c.hovered, kDefault, c.t);
        EXPECT_NEAR(f.blink_pulse, c.pulse, 1e-9);
        EXPECT_NEAR(f.glow_base_alpha, c.glow, 1e-6);
        EXPECT_NEAR(f.arc_color.alpha(), c.arc_alpha, 1);
        EXPECT_NEAR(f.text_color.alpha(), c.text_alpha, 1);
        EXPECT_EQ(f.hover_disc, c.hovered);
        EXPECT_EQ(f.caption_points, c.hovered ? 22 : 20);
    }
    // Anything but the two start captions stays still whatever the time.
    EXPECT_DOUBLE_EQ(frame(40, "start", false, kDefault, pi / 10).blink_pulse, 0);
    EXPECT_DOUBLE_EQ(frame(40, {}, true, kDefault, pi / 16).glow_base_alpha, 20);
}

TEST(CircularProgressRing, StoresWhatItIsGivenAndRepaintsOnATimer) {
    test::ui_app();
    CircularProgressRing ring;
    EXPECT_EQ(ring.size(), QSize(275, 275));
    EXPECT_EQ(ring.minimumSize(), ring.maximumSize());
    EXPECT_EQ(ring.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(ring.testAttribute(Qt::WA_Hover));
    EXPECT_DOUBLE_EQ(ring.value(), 0);
    EXPECT_TRUE(ring.text().isNull());
    EXPECT_TRUE(ring.anim_timer()->isActive());
    EXPECT_EQ(ring.anim_timer()->interval(), 50);

    for (double v : {123.456, -7.25, 99.5}) {
        ring.setValue(v);
        EXPECT_DOUBLE_EQ(ring.value(), v);
    }
    ring.setText("DONE");
    EXPECT_EQ(ring.text(), "DONE");

    CircularProgressRing small(200, 200);
    EXPECT_EQ(small.size(), QSize(200, 200));
}

TEST(CircularProgressRing, HoverFollowsEnterAndLeave) {
    test::ui_app();
    CircularProgressRing ring;
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(&ring, &enter);
    EXPECT_TRUE(ring.is_hovered());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&ring, &leave);
    EXPECT_FALSE(ring.is_hovered());
}

namespace {

// Counts the presses that reach it past the ring.
class PressRecorder : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

}  // namespace

TEST(CircularProgressRing, LeftPressesClickAndTravelOnOtherButtonsDoNothing) {
    test::ui_app();
    PressRecorder parent;
    auto* ring = new CircularProgressRing(200, 200, &parent);
    parent.show();
    QSignalSpy clicked(ring, &CircularProgressRing::clicked);

    QTest::mousePress(ring, Qt::RightButton, {}, QPoint(100, 100));
    QTest::mousePress(ring, Qt::MiddleButton, {}, QPoint(100, 100));
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(parent.presses, 0) << "other buttons are consumed";

    QTest::mousePress(ring, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(ring, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(parent.presses, 1) << "the press is left unhandled for the parent";

    QTest::mouseDClick(ring, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(clicked.count(), 2) << "the double-click event counts as a left press";

    const int before = clicked.count();
    ring->setEnabled(false);
    QTest::mousePress(ring, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(clicked.count(), before);
}

TEST(CircularProgressRing, AReceiverMayDiscardTheRingOnClick) {
    test::ui_app();
    auto* parent = new QWidget;
    auto* ring = new CircularProgressRing(200, 200, parent);
    parent->show();
    QObject::connect(ring, &CircularProgressRing::clicked, [ring] { delete ring; });
    QTest::mousePress(ring, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(parent->findChild<CircularProgressRing*>(), nullptr);
    delete parent;
}

TEST(CircularProgressRing, PaintsTheSameWhetherEnabledOrNot) {
    test::ui_app();
    QWidget parent;
    parent.setStyleSheet("background: #212840;");
    parent.resize(275, 275);
    auto* ring = new CircularProgressRing(275, 275, &parent);
    ring->setValue(25);
    parent.show();
    const QImage enabled = ring->grab().toImage();
    ring->setEnabled(false);
    EXPECT_EQ(ring->grab().toImage(), enabled);
    // Track at 6 o'clock, arc at 12 o'clock, end dot at 3 o'clock.
    EXPECT_EQ(enabled.pixelColor(137, 229), QColor(15, 23, 42));
    EXPECT_EQ(enabled.pixelColor(137, 45), QColor(100, 120, 255));
    EXPECT_EQ(enabled.pixelColor(229, 137), QColor(180, 190, 255));
}
