/*
 * Returns the Overview page's styling as short strings and keeps nothing between calls. Fixed
 * colours are `@names` filled by palette::sheet, while those that vary come in as a
 * palette::Colour and are written with css().
 */
#include "ui/styles/overview_page.h"

namespace quorvane::styles {

QString overview_stat_caption_style() {
    return palette::sheet("font-size: 10px; font-weight: 800; color: @text_faint; letter-spacing: 1px;");
}

QString overview_main_card_style() {
    return palette::sheet("#UnifiedMainCard { background-color: @surface_raised; border-radius: 12px; border: none; }");
}

QString overview_specs_card_style() {
    return palette::sheet(
        "#SystemSpecsCard { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 @page_bg, "
        "stop:0.5 @hero_gradient_mid, stop:1 @page_bg); border-radius: 14px; border: 1px solid "
        "@surface_raised; }");
}

// The gradient ends on `@page_bg`, the colour the specs card's own gradient starts from, and the
// left corners repeat that card's 14px radius.
QString overview_brand_style() {
    return palette::sheet(
        "QFrame { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 @hero_gradient_start, stop:1 @page_bg); "
        "border-top-left-radius: 14px; border-bottom-left-radius: 14px; border-right: none; }");
}

// The bare QFrame selector also reaches labels inside the row, since QLabel derives from QFrame.
// That is why the title and value sheets below reset background and border.
QString overview_spec_row_style(palette::Colour accent) {
    return palette::sheet(
               "QFrame { background-color: @surface_raised/0.5; border-radius: 10px; "
               "border-left: 3px solid %1; }")
        .arg(accent.css());
}

QString overview_spec_title_style(palette::Colour accent) {
    return QStringLiteral("color: %1; background: transparent; border: none;").arg(accent.css());
}

QString overview_spec_value_style() {
    return palette::sheet("color: @text_light; background: transparent; border: none;");
}

QString overview_stats_title_style() { return QStringLiteral("color: white; font-size: 16px; font-weight: 600;"); }

QString overview_stat_icon_style() { return QStringLiteral("font-size: 24px;"); }

QString overview_stat_title_style() {
    return palette::sheet("color: @card_title_text; font-size: 13px; font-weight: 500;");
}

QString overview_stat_count_style(palette::Colour accent) {
    return QStringLiteral("color: %1; font-size: 18px; font-weight: 800;").arg(accent.css());
}

// The flag picks just the colour; size and weight stay the same, so the text keeps its dimensions
// when the verdict's colour changes.
QString overview_verdict_style(bool all_current) {
    return QStringLiteral("color: %1; font-size: 30px; font-weight: 900; border: none;")
        .arg((all_current ? palette::health_good : palette::caution).css());
}

}  // namespace quorvane::styles
