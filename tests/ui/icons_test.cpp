#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include "ui/icons.h"
#include "ui/ui_test_app.h"

using namespace quorvane;

namespace {

QImage render(const QIcon& icon) {
    return icon.pixmap(QSize(48, 48)).toImage().convertToFormat(QImage::Format_ARGB32);
}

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
