/*
 * Checks the embedded pictures against one table of expected kinds, sizes and GIF timings. The
 * table drives two tests: one opens each picture with the reader for its kind, the other looks at
 * how the resource is stored. The last test reads the tick's SVG as text and pins its shape and
 * strokes.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QResource>
#include <QSvgRenderer>

#include "base/assets.h"
#include "ui/ui_test_app.h"

using namespace quorvane;

namespace {

// A string_view need not end in a zero byte, so the length is passed along with the pointer.
QString path_of(std::string_view p) { return QString::fromUtf8(p.data(), static_cast<qsizetype>(p.size())); }

enum class Kind { Png, Gif, Svg, Ico };

// What one picture must be. Only GIF rows have frames and delay_ms checked, so the other rows
// leave them at their defaults.
struct Picture {
    std::string_view path;
    Kind kind;
    QSize size;
    int frames = 1;
    int delay_ms = 0;
};

// Every picture the code names, in the form its users rely on.
const Picture kPictures[] = {
    {assets::APP_ICON, Kind::Ico, {128, 128}},
    {assets::APP_ICON_PNG, Kind::Png, {603, 578}},
    {assets::APP_ICON_24_PNG, Kind::Png, {24, 23}},
    {assets::APP_ICON_48_PNG, Kind::Png, {48, 48}},
    {assets::MENU_ICON, Kind::Svg, {24, 24}},
    {assets::TICK_SVG_ICON, Kind::Svg, {16, 16}},
    {assets::CLOCK_WHITE, Kind::Svg, {24, 24}},
    {assets::CLOCK_GREY, Kind::Svg, {24, 24}},
    {assets::POPUP_INFO, Kind::Png, {64, 64}},
    {assets::RS_SETTINGS_ICON, Kind::Png, {64, 64}},
    {assets::ENGINE_GIF, Kind::Gif, {300, 300}, 180, 30},
    {assets::TICK_GIF, Kind::Gif, {256, 256}, 82, 20},
    {assets::CROSS_GIF, Kind::Gif, {256, 256}, 82, 20},
    {assets::CAUTION_GIF, Kind::Gif, {256, 256}, 62, 40},
    {assets::STATUS_GIF, Kind::Gif, {128, 128}, 70, 40},
    {assets::HOME_ICON, Kind::Png, {469, 469}},
    {assets::SCAN_ICON, Kind::Png, {489, 344}},
    {assets::BACKUP_ICON, Kind::Png, {434, 434}},
    {assets::RESTORE_ICON, Kind::Png, {401, 399}},
    {assets::CLEANER_ICON, Kind::Png, {512, 512}},
    {assets::SETTINGS_ICON, Kind::Png, {374, 374}},
    {assets::HOME_ICON_24, Kind::Png, {24, 24}},
    {assets::SCAN_ICON_24, Kind::Png, {24, 16}},
    {assets::BACKUP_ICON_24, Kind::Png, {24, 24}},
    {assets::RESTORE_ICON_24, Kind::Png, {24, 24}},
    {assets::CLEANER_ICON_24, Kind::Png, {24, 24}},
    {assets::SETTINGS_ICON_24, Kind::Png, {24, 24}},
    {assets::SCAN_PS_ICON, Kind::Png, {512, 341}},
    {assets::SCAN_DE_ICON, Kind::Png, {64, 64}},
    {assets::SCAN_SE_ICON, Kind::Png, {64, 64}},
    {assets::SCAN_PE_ICON, Kind::Png, {64, 64}},
    {assets::SCAN_UG_ICON, Kind::Png, {64, 64}},
    {assets::BACKUP_PS_ICON, Kind::Png, {512, 341}},
    {assets::BACKUP_SH_ICON, Kind::Png, {64, 64}},
    {assets::BACKUP_SE_ICON, Kind::Png, {64, 64}},
    {assets::BACKUP_IN_ICON, Kind::Png, {64, 64}},
    {assets::BACKUP_RE_ICON, Kind::Png, {64, 64}},
    {assets::RESTORE_PS_ICON, Kind::Png, {512, 341}},
    {assets::RESTORE_PC_ICON, Kind::Png, {64, 64}},
    {assets::RESTORE_RP_ICON, Kind::Png, {64, 64}},
    {assets::RESTORE_BK_ICON, Kind::Png, {64, 64}},
    {assets::RESTORE_RE_ICON, Kind::Png, {64, 64}},
    {assets::CLEANER_PS_ICON, Kind::Png, {512, 341}},
    {assets::CLEANER_DA_ICON, Kind::Png, {64, 64}},
    {assets::CLEANER_CL_ICON, Kind::Png, {64, 64}},
    {assets::CLEANER_EF_ICON, Kind::Png, {64, 64}},
    {assets::CLEANER_BR_ICON, Kind::Png, {64, 64}},
};

}  // namespace

TEST(Resources, EveryPictureOpensInItsKindSizeAndTiming) {
    test::ui_app();
    for (const Picture& pic : kPictures) {
        const QString path = path_of(pic.path);
        // Adds the path to every failure in this round of the loop, since the checks below do not
        // name it themselves.
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(QFile::exists(path));
        // An SVG is checked by the size its document declares, and the raster checks after the
        // continue do not apply to it.
        if (pic.kind == Kind::Svg) {
            QSvgRenderer svg(path);
            ASSERT_TRUE(svg.isValid());
            EXPECT_EQ(svg.defaultSize(), pic.size);
            continue;
        }
        QImageReader reader(path);
        const QByteArray format = pic.kind == Kind::Png ? "png" : pic.kind == Kind::Gif ? "gif" : "ico";
        EXPECT_EQ(reader.format(), format);
        EXPECT_EQ(reader.size(), pic.size);
        const QImage first = reader.read();
        ASSERT_FALSE(first.isNull()) << reader.errorString().toStdString();
        EXPECT_TRUE(first.hasAlphaChannel());
        if (pic.kind == Kind::Gif) {
            EXPECT_EQ(reader.imageCount(), pic.frames);
            EXPECT_EQ(reader.loopCount(), -1) << "loops for ever";
            // Starts at 1 because the first frame was already read above. For ENGINE_GIF the loop
            // must therefore read 179 more to reach 180.
            int frames = 1;
            // After a read, nextImageDelay gives the time the frame just read stays on screen. The
            // results are gathered in one flag, so a wrong GIF fails once and not once per frame.
            bool delays_ok = reader.nextImageDelay() == pic.delay_ms;
            // Decoding each frame proves that the number reported by imageCount can really be
            // read: a damaged frame ends the loop early and the count falls short.
            while (reader.canRead() && !reader.read().isNull()) {
                ++frames;
                delays_ok = delays_ok && reader.nextImageDelay() == pic.delay_ms;
            }
            EXPECT_EQ(frames, pic.frames);
            EXPECT_TRUE(delays_ok) << "every frame lasts " << pic.delay_ms << " ms";
        }
    }
}

TEST(Resources, OnlyTheWindowIconIsStoredCompressed) {
    test::ui_app();
    for (const Picture& pic : kPictures) {
        const QResource res(path_of(pic.path));
        ASSERT_TRUE(res.isValid()) << pic.path;
        // The comparison is by the text of the path, so exactly the rows naming APP_ICON expect
        // compression.
        const auto expected = pic.path == assets::APP_ICON ? QResource::ZlibCompression : QResource::NoCompression;
        EXPECT_EQ(res.compressionAlgorithm(), expected) << pic.path;
    }
    const QIcon icon(path_of(assets::APP_ICON));
    // The icon must offer 128 x 128 itself, and asking for that size must give it back unchanged.
    EXPECT_TRUE(icon.availableSizes().contains(QSize(128, 128)));
    EXPECT_EQ(icon.pixmap(128, 128).size(), QSize(128, 128));
}

TEST(Resources, TickIsOneWhiteRoundedPolyline) {
    // Plain file access needs no application object. The checks match raw bytes, so even a change
    // of quotes or spacing in the SVG makes them fail.
    QFile file(path_of(assets::TICK_SVG_ICON));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray svg = file.readAll();
    // In the 16 x 16 box the line goes 3 right and 3 down, then 7 right and 7 up, so both strokes
    // lie at 45 degrees and the tick spans x from 3 to 13, centred on 8.
    EXPECT_TRUE(svg.contains("points=\"3,8 6,11 13,4\""));
    EXPECT_TRUE(svg.contains("stroke=\"#ffffff\"") && svg.contains("fill=\"none\""));
    EXPECT_TRUE(svg.contains("stroke-linecap=\"round\"") && svg.contains("stroke-linejoin=\"round\""));
    // With a single polyline, the points found above can belong to no other line.
    EXPECT_EQ(svg.count("<polyline"), 1);
}
