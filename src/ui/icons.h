#pragma once
// Icons drawn from the glyphs of the embedded icon font.

#include <QColor>
#include <QIcon>
#include <QPointF>
#include <QString>

#include <vector>

namespace quorvane {

// One glyph of a stacked icon: its name, its colour, its size as a share of
// the icon's and its shift as a share of the icon's width and height.
struct GlyphLayer {
    GlyphLayer(QString name_, QColor color_ = Qt::white, double scale_ = 1.0, QPointF offset_ = {})
        : name(std::move(name_)), color(color_), scale(scale_), offset(offset_) {}
    QString name;
    QColor color;
    double scale;
    QPointF offset;
};

// The layers drawn in order, later ones over earlier ones. A layer whose name
// the font does not know makes the whole icon null (with a warning).
QIcon glyph_icon(const std::vector<GlyphLayer>& layers);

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
