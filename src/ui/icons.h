#pragma once
// Icons drawn from the glyphs of the embedded icon font.

#include <QIcon>
#include <QString>

namespace quorvane {

// The glyph `name` ("mdi6.<glyph>") drawn in white; an empty name gives
// "mdi6.help-circle". A name the font does not know gives a null icon and a
// warning. GUI thread only (needs the application's font database).
QIcon get_qta_icon(const QString& name);

namespace ui {
// Code point of a glyph name, 0 when unknown.
char32_t icon_glyph_codepoint(const QString& name);
// Family name of the loaded icon font, empty when it could not be loaded.
QString icon_font_family();
}  // namespace ui

}  // namespace quorvane
