/*
 * Drives the scan button as a user would and checks its fixed geometry, its clicks and the pixels
 * it paints. The cases that need a page around the button take it from ScanButtonOnPage, which
 * shows a 200 by 200 dark page with the button on it; the others make a bare button after calling
 * test::ui_app(). Colours are read from grabs and compared through near(), since antialiasing and
 * gradients shift them a little. The painting case takes one grab at rest as its baseline and
 * expects a later grab to equal it exactly.
 */
#include "ui/circular_scan_button.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "ui/ui_test_app.h"

using namespace quorvane;

namespace {

// Each channel may differ by up to the tolerance on its own; alpha is not compared.
bool near(const QColor& a, const QColor& b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The button as the Overview page holds it, on a dark page.
struct ScanButtonOnPage {
    ScanButtonOnPage() {
        page.setStyleSheet("background: #0f172a;");
        page.resize(200, 200);
        // The page is the parent, so it deletes the button; the fixture keeps only a plain
        // pointer.
        button = new CircularScanButton("Scan", &page);
        // Replaces the 100 by 100 size the button gives itself, so the centre used by the cases is
        // 114 / 2 = 57.
        button->setFixedSize(114, 114);
        button->move(10, 10);
        page.show();
    }
    // Members are initialised in declaration order, so this must stay above page: a QWidget built
    // before the QApplication aborts the program.
    QApplication& app = test::ui_app();  // before any widget
    QWidget page;
    CircularScanButton* button = nullptr;
};

}  // namespace

TEST(CircularScanButton, IsAFixedSquareWithAPointingHand) {
    test::ui_app();
    CircularScanButton button("Scan");
    EXPECT_EQ(button.size(), QSize(100, 100));
    EXPECT_EQ(button.minimumSize(), button.maximumSize());
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(button.text(), "Scan");
}

TEST(CircularScanButton, ClicksLikeAPushButtonOverItsWholeSquare) {
    ScanButtonOnPage fixture;
    CircularScanButton* button = fixture.button;
    QSignalSpy clicked(button, &QPushButton::clicked);

    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(57, 57));
    EXPECT_EQ(clicked.count(), 1);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(clicked.count(), 2) << "a corner outside the halo still counts";

    // A press arms the button, but a release at (150, 150) lies beyond its 114 pixels, so no click
    // follows and the count stays at 2.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(57, 57));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(150, 150));
    EXPECT_EQ(clicked.count(), 2) << "released outside";

    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 3);
}

TEST(CircularScanButton, PaintsHaloDiscAndCaptionWhateverItsState) {
    ScanButtonOnPage fixture;
    CircularScanButton* button = fixture.button;
    // As the window shows it: the page painted behind the button.
    const auto shot = [&] { return fixture.page.grab(button->geometry()).toImage(); };
    const QImage rest = shot();

    // Halo ring between the edge and the disc, the gradient's ends, the white caption.
    const QColor page_bg("#0f172a");
    // The halo colour at alpha 40 of 255 laid over the page colour. Green, for example, is 185 *
    // 40 / 255 + 23 * 215 / 255 = 29.0 + 19.4, which rounds to 48; the whole colour is (15, 48,
    // 56).
    const QColor halo_over_page(qRound(16 * 40 / 255.0 + 15 * 215 / 255.0), qRound(185 * 40 / 255.0 + 23 * 215 / 255.0),
                                qRound(129 * 40 / 255.0 + 42 * 215 / 255.0));
    EXPECT_TRUE(near(rest.pixelColor(57, 4), halo_over_page, 3)) << rest.pixelColor(57, 4).name().toStdString();
    EXPECT_TRUE(near(rest.pixelColor(2, 2), page_bg, 3)) << "corners show the page";
    EXPECT_TRUE(near(rest.pixelColor(57, 12), QColor("#10b981"), 12));
    EXPECT_TRUE(near(rest.pixelColor(57, 101), QColor("#0ea5e9"), 12));
    bool white = false;
    // Walks the middle row and stops at the first near-white pixel, so the case does not depend on
    // where a glyph's strokes fall.
    for (int x = 20; x < 94 && !white; ++x) {
        white = near(rest.pixelColor(x, 57), Qt::white, 20);
    }
    EXPECT_TRUE(white) << "caption";

    button->setStyleSheet("QPushButton { background: red; border: 3px solid yellow; }");
    // The pointer enters the button from outside it, wherever an earlier case left it.
    QTest::mouseMove(&fixture.page, QPoint(190, 190));
    QTest::mouseMove(button, QPoint(57, 57));
    EXPECT_TRUE(button->underMouse());
    button->setDown(true);
    button->setFocus();
    // QImage equality is exact, so a single changed pixel fails here.
    EXPECT_EQ(shot(), rest) << "no sheet, hover, press or focus look";
}

TEST(CircularScanButton, AWideCaptionIsCentredAndCutNotElided) {
    test::ui_app();
    CircularScanButton button("Scan everything now");
    button.show();
    const QImage image = button.grab().toImage();
    // Text runs to both edges of the square: white-ish pixels near x = 0 and x = 99.
    const auto has_light = [&](int from, int to) {
        // Looks only at the middle band, rows 35 to 64 of 100, where a vertically centred line of
        // text lies.
        for (int x = from; x <= to; ++x) {
            for (int y = 35; y < 65; ++y) {
                if (image.pixelColor(x, y).lightness() > 200) return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(has_light(0, 4));
    EXPECT_TRUE(has_light(95, 99));
}
