/*
 * Checks that the Windows font names asked for by the style sheets end up as the expected free
 * fonts, both in Qt's own matching and in the program's substitution list.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>

#include "ui/fonts.h"
#include "ui/ui_test_app.h"

using namespace quorvane;

// The Windows families of the sheets resolve to the pinned free families.
TEST(Fonts, WindowsFamiliesResolveToThePinnedFreeFamilies) {
    test::ui_app();
    const std::pair<const char*, const char*> cases[] = {
        {"Segoe UI", "FreeSans"},         {"Segoe UI Emoji", "Noto Color Emoji"}, {"Tahoma", "DejaVu Sans Condensed"},
        {"Consolas", "DejaVu Sans Mono"}, {"Courier New", "DejaVu Sans Mono"},
    };
    for (const auto& [family, expected] : cases) {
        // QFontInfo reports the family that was really matched, while QFont::family() would just
        // return the requested name.
        EXPECT_EQ(QFontInfo(QFont(family, 10)).family().toStdString(), expected) << family;
        EXPECT_EQ(ui::font_substitutes(family).front().toStdString(), expected) << family;
    }
    EXPECT_TRUE(ui::font_substitutes("Segoe UI").contains("Noto Color Emoji")) << "emoji glyphs in captions";
    EXPECT_TRUE(ui::font_substitutes("No Such Family").isEmpty());
}
