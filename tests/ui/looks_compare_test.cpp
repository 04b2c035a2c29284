// The pixel comparison of the screenshot tests (support/looks.h) on small pictures.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>

#include "support/looks.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace quorvane::test {
namespace {

// RGB32 has no alpha channel, so a comparison sees colour differences only.
QImage plain(QSize size, QRgb colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TEST(LooksCompare, CountsAndBoundsTheDifferingPixelsAndMarksThemRed) {
    const QImage want = plain({20, 10}, qRgb(40, 40, 40));
    QImage got = want;
    got.setPixel(3, 2, qRgb(41, 40, 40));  // one step off is a difference too
    got.setPixel(7, 5, qRgb(200, 0, 0));
    const LookDiff diff = diff_looks(want, got);
    EXPECT_EQ(diff.count, 2);
    // The box holds both changed pixels, ends included: x from 3 to 7 is 5 wide, y from 2 to 5 is
    // 4 high.
    EXPECT_EQ(diff.box, QRect(3, 2, 5, 4));
    EXPECT_EQ(diff.picture.pixel(3, 2), qRgb(255, 0, 0));
    // Grey 40 divided by 3 gives 13 in integer arithmetic, so an unchanged pixel is expected as
    // (13, 13, 13).
    const int dimmed = qGray(qRgb(40, 40, 40)) / 3;
    EXPECT_EQ(diff.picture.pixel(0, 0), qRgb(dimmed, dimmed, dimmed)) << "the rest dimmed";
    EXPECT_EQ(diff_looks(want, want).count, 0);
}

TEST(LooksCompare, AMaskedPartComparesEqualEvenPartlyOutsideThePicture) {
    const QImage want = plain({20, 10}, qRgb(40, 40, 40));
    QImage got = want;
    got.setPixel(18, 8, qRgb(255, 255, 255));
    got.setPixel(2, 2, qRgb(255, 255, 255));
    // The mask spans x 15 to 44 and y 5 to 34 on a 20 by 10 picture. It covers the change at (18,
    // 8) but not the one at (2, 2).
    const std::vector<LookMask> masks{{QRect(15, 5, 30, 30), "runs off the picture"}};
    const LookDiff diff = diff_looks(look_of(want, masks), look_of(got, masks));
    EXPECT_EQ(diff.count, 1) << "only the pixel outside the mask";
    EXPECT_EQ(diff.box, QRect(2, 2, 1, 1));
}

// Against the one reference kept for this test: a changed picture fails with
// the count and the box and leaves the current picture and the diff behind.
TEST(LooksCompare, AChangedPictureFailsAndLeavesItsPicturesBehind) {
    ScopedEnv no_renewal("QRVN_RENEW_LOOKS", std::nullopt);
    TempDir dir;
    QImage shot = plain({8, 6}, qRgb(15, 23, 42));
    shot.setPixel(1, 1, qRgb(43, 124, 255));
    const std::string png = (dir / "shot.png").string();
    ASSERT_TRUE(shot.save(QString::fromStdString(png)));
    // The unchanged picture has to match the stored reference first; otherwise the failures below
    // would prove nothing about the one pixel changed next.
    expect_look(png, "harness-check");

    shot.setPixel(5, 4, qRgb(255, 255, 255));
    ASSERT_TRUE(shot.save(QString::fromStdString(png)));
    const auto out = looks_out_dir() / "harness-check.png";
    const auto diff = looks_out_dir() / "harness-check-diff.png";
    // Removes what an earlier run may have left, so the files read below come from this run.
    std::filesystem::remove(out);
    std::filesystem::remove(diff);
    // The macro passes only if its statement raises exactly one non-fatal failure containing the
    // given text. It checks a single text, so the comparison runs again for the box.
    EXPECT_NONFATAL_FAILURE(expect_look(png, "harness-check"), "1 pixels differ");
    EXPECT_NONFATAL_FAILURE(expect_look(png, "harness-check"), "within x 5 y 4 w 1 h 1");
    EXPECT_EQ(QImage(QString::fromStdString(out.string())), shot.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(QImage(QString::fromStdString(diff.string())).pixel(5, 4), qRgb(255, 0, 0));

    EXPECT_NONFATAL_FAILURE(expect_look(png, "no-such-look"), "no reference");
    // This mask covers only (0, 0), so the changed pixel at (5, 4) still counts.
    EXPECT_NONFATAL_FAILURE(expect_look(png, "harness-check", {{QRect(0, 0, 1, 1), "a corner"}}), "1 pixels differ");
}

}  // namespace
}  // namespace quorvane::test
