/*
 * Assembles the General and About tabs' sheets by joining strings, with settings_text_style as the
 * block they share. Rules for single labels go by object name and so outrank the page's plain
 * QLabel rule, whatever the order of joining.
 */
#include "ui/styles/general_settings_page.h"

#include "base/assets.h"
#include "ui/styles/asset_url.h"

#include "ui/palette.h"

namespace quorvane::styles {

QString settings_text_style() {
    return palette::sheet(R"(
QLabel#SettingsTitle {
    color: white;
}
QLabel#SettingsDescription {
    color: @settings_text;
}
QLabel#SettingsCaption {
    color: @settings_text_muted;
}
QFrame#SettingsDivider {
    background-color: @settings_border;
    border: none;
}
)");
}

QString about_tab_style() {
    return settings_text_style() + palette::sheet(R"(
QLabel#AboutSupport {
    color: @white;
}
QLabel#AboutWarning {
    color: @about_heading;
}
)");
}

// The address fills both `%1` slots, the quoted href and the visible text, so an unescaped quote
// or angle bracket would break the markup. The colour is written inline because Qt takes link
// colours from the widget's palette, not from a style sheet's `color`.
QString about_mail_link(const QString& escaped_address) {
    return QStringLiteral("<a href=\"mailto:%1\" style=\"color: %2;\">%1</a>")
        .arg(escaped_address, palette::white.css());
}

QString gen_setting_tab_style() {
    return gen_setting_pg_style() + settings_text_style() + palette::sheet(R"(
QLabel#LanguageCaption {
    font-size: 12px;
    color: @text_secondary;
}
)");
}

QString gen_setting_pg_style() {
    // The sheet is cut in the middle of the `image:` declaration so that the tick's address is
    // joined in without passing through palette::sheet. Neither half is valid alone: the second
    // begins with the semicolon that ends the declaration.
    return palette::sheet(R"(
QWidget#GeneralSettingsRoot {
    background-color: @page_bg;
}
QLabel {
    color: @text_bright;
    font-family: "Segoe UI", sans-serif;
    background: transparent;
}
#SectionCard {
    background-color: @surface_raised;
    border-radius: 10px;
    border: 1px solid @border_default;
}
#SectionTitle {
    font-size: 12px;
    font-weight: 700;
    padding: 10px 15px;
    border-bottom: 1px solid @border_default;
}
QCheckBox {
    color: @text_secondary;
    font-size: 12px;
    spacing: 10px;
    min-height: 28px;
}
QCheckBox::indicator {
    width: 15px;
    height: 15px;
    border: 2px solid @white;
    border-radius: 4px;
}
QCheckBox::indicator:checked {
    image: )") +
           asset_url(assets::TICK_SVG_ICON) + palette::sheet(R"(;
}
QComboBox {
    background-color: @page_bg;
    border: 1px solid @border_default;
    border-radius: 5px;
    padding: 8px 15px;
    color: @text_bright;
    min-width: 200px;
}
QPushButton {
    background-color: @info_sky;
    color: @page_bg;
    border-radius: 8px;
    padding: 10px 20px;
    font-weight: 600;
}
QPushButton:hover {
    background-color: @sky_deep;
}
)");
}

}  // namespace quorvane::styles
