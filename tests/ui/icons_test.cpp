#include <gtest/gtest.h>
#include <malloc.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QResource>

#include "ui/icons.h"
#include "ui/ui_test_app.h"

using namespace quorvane;

namespace {

QImage render(const QIcon& icon) { return icon.pixmap(QSize(48, 48)).toImage().convertToFormat(QImage::Format_ARGB32); }

// Opaque pixels, and whether every one of them is white.
std::pair<int, bool> ink(const QImage& image) {
    int count = 0;
    bool white = true;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 255) {
                ++count;
                white = white && c.red() == 255 && c.green() == 255 && c.blue() == 255;
            }
        }
    }
    return {count, white};
}

// Bytes allocated now: blocks this large are mapped on their own (hblkhd),
// smaller ones come from the arena.
long long heap_in_use() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

}  // namespace

TEST(Icons, GlyphMapResolvesNamesFromTheFontsCss) {
    test::ui_app();
    EXPECT_EQ(ui::icon_glyph_codepoint("mdi6.help-circle"), 0xF02D7U);
    EXPECT_NE(ui::icon_glyph_codepoint("mdi6.harddisk"), 0U);
    EXPECT_EQ(ui::icon_glyph_codepoint("mdi6.no-such-glyph"), 0U);
    EXPECT_EQ(ui::icon_glyph_codepoint("help-circle"), 0U) << "names carry the font prefix";
    EXPECT_FALSE(ui::icon_font_family().isEmpty());
}

TEST(Icons, GlyphIsDrawnInWhiteAndEmptyNameGivesHelpCircle) {
    test::ui_app();
    const QImage help = render(get_qta_icon("mdi6.help-circle"));
    const auto [count, white] = ink(help);
    EXPECT_GT(count, 200) << "the glyph covers a good part of the square";
    EXPECT_TRUE(white);

    EXPECT_EQ(render(get_qta_icon("")), help);
    EXPECT_EQ(render(get_qta_icon(QString())), help);
    EXPECT_NE(render(get_qta_icon("mdi6.harddisk")), help);
}

TEST(Icons, UnknownGlyphGivesANullIcon) {
    test::ui_app();
    EXPECT_TRUE(get_qta_icon("mdi6.no-such-glyph").isNull());
    EXPECT_FALSE(get_qta_icon("mdi6.check").isNull());
}

TEST(Icons, GlyphScalesToTheRequestedSize) {
    test::ui_app();
    const QIcon icon = get_qta_icon("mdi6.check");
    EXPECT_EQ(icon.pixmap(QSize(16, 16)).size(), QSize(16, 16));
    EXPECT_GT(ink(icon.pixmap(QSize(96, 96)).toImage().convertToFormat(QImage::Format_ARGB32)).first,
              ink(icon.pixmap(QSize(24, 24)).toImage().convertToFormat(QImage::Format_ARGB32)).first);
}

// Pixels of `image` inside `box` within `tolerance` of `colour` on every channel.
int count_colour(const QImage& image, const QRect& box, const QColor& colour, int tolerance = 30) {
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.alpha() > 200 && std::abs(c.red() - colour.red()) <= tolerance &&
                 std::abs(c.green() - colour.green()) <= tolerance && std::abs(c.blue() - colour.blue()) <= tolerance;
        }
    return n;
}

TEST(Icons, StackedGlyphDrawsEachLayerInItsColourScaleAndPlace) {
    test::ui_app();
    const QColor orange("#f97316");
    const QIcon icon = glyph_icon({{"mdi6.harddisk", Qt::white}, {"mdi6.alert-circle", orange, 0.45, {0.3, 0.3}}});
    const QImage image = icon.pixmap(QSize(36, 36)).toImage().convertToFormat(QImage::Format_ARGB32);
    const QRect lower_right(20, 20, 16, 16), upper_left(0, 0, 16, 16);
    EXPECT_GT(count_colour(image, lower_right, orange), 20) << "the status mark sits lower right";
    EXPECT_EQ(count_colour(image, upper_left, orange), 0);
    EXPECT_GT(count_colour(image, upper_left, Qt::white), 5) << "the category glyph shows around it";
    // The small mark is drawn over the big glyph, not under it.
    const QImage mark_only = glyph_icon({{"mdi6.alert-circle", orange, 0.45, {0.3, 0.3}}})
                                 .pixmap(QSize(36, 36))
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32);
    EXPECT_GT(count_colour(image, lower_right, orange, 10), count_colour(mark_only, lower_right, orange, 10) * 8 / 10);
    EXPECT_TRUE(glyph_icon({{"mdi6.harddisk"}, {"mdi6.no-such-glyph"}}).isNull());
}

// The glyph font is held once: in the program's own resource bytes. Loading it
// by its resource path made the font database and then the font engine each
// read a copy onto the heap. Measured in a process that has not loaded it yet
// (every case runs alone once); where another case loaded it first there is
// nothing left to see.
TEST(Icons, GlyphFontIsNotCopiedOntoTheHeap) {
    test::ui_app();
    const QResource font(QStringLiteral(":/mdi/materialdesignicons-webfont.ttf"));
    ASSERT_GT(font.size(), 500000);
    // What any first text drawing and the glyph names take comes first.
    ASSERT_NE(ui::icon_glyph_codepoint("mdi6.harddisk"), 0U);
    QImage text(64, 32, QImage::Format_ARGB32);
    QPainter(&text).drawText(text.rect(), QStringLiteral("Quorvane"));
    const long long before = heap_in_use();
    EXPECT_GT(ink(render(get_qta_icon("mdi6.harddisk"))).first, 0);
    EXPECT_LT(heap_in_use() - before, font.size() / 2);
}

// The glyph names are looked up in the resource's own lines: kept as a hash of
// strings, the table took several times the size of the names themselves.
TEST(Icons, GlyphNamesCostLittleOnTheHeap) {
    test::ui_app();
    const QResource names(QStringLiteral(":/mdi/glyphs.tsv"));
    ASSERT_GT(names.uncompressedSize(), 100000);
    const long long before = heap_in_use();
    EXPECT_EQ(ui::icon_glyph_codepoint("mdi6.help-circle"), 0xF02D7U);
    EXPECT_LT(heap_in_use() - before, names.uncompressedSize() / 2);
}
