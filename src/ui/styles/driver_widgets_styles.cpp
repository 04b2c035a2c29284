/*
 * Produces the style sheets for driver rows, driver cards, result boxes, the console and the step
 * progress views. Each function returns a new string and keeps no state; it takes effect once a
 * caller sets it on a widget. Fixed text has its `@names` turned into colours by palette::sheet,
 * and the helpers at the top fill `%1` slots for the parts that vary. Many rules select by object
 * name, so renaming a widget without its sheet loses the styling.
 */
#include "ui/styles/driver_widgets_styles.h"

#include "base/assets.h"
#include "ui/palette.h"
#include "ui/styles/asset_url.h"

namespace quorvane::styles {

namespace {

// The colours run left to right: x goes from 0 to 1 while y stays 0, as fractions of the painted
// box. The result is a bare value, meant to follow `background:` in a rule.
QString gradient(palette::Colour from, palette::Colour to) {
    return QStringLiteral("qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, stop:0 %1, stop:1 %2)")
        .arg(from.css(), to.css());
}

// The step views' base sheet; the restore view leaves out the text's size and weight.
QString progress_view_base(bool sized_text) {
    // This piece stops inside the QProgressBar rule with its brace still open, so that the text's
    // size and weight can join the same rule. The transparent text colour hides the bar's
    // percentage. Qt drops a corner radius that does not fit, so 11px needs a bar at least 22px
    // high.
    QString sheet = palette::sheet(R"(
QProgressBar {
    background-color: @page_bg;
    border: none;
    border-radius: 11px;
    text-align: center;
    color: transparent;
)");
    if (sized_text) {
        sheet += QStringLiteral(R"(    font-size: 10px;
    font-weight: bold;
)");
    }
    // Appended in both cases, because it starts with the brace that closes the rule opened above;
    // without it the sheet would not parse.
    sheet += QStringLiteral(R"(}
QProgressBar::chunk {
    border-radius: 11px;
}
)");
    return sheet;
}

// A step view's bar: the track and a chunk of `chunk_background`.
QString step_bar(const QString& chunk_background) {
    // palette::sheet runs before arg, so `@names` inside `chunk_background` would come too late to
    // be replaced. Pass finished CSS: a gradient() result or a colour that is already resolved.
    return palette::sheet(R"(
QProgressBar {
    background-color: @page_bg;
    border: none;
    border-radius: 8px;
}
QProgressBar::chunk {
    background: %1;
    border-radius: 8px;
}
)")
        .arg(chunk_background);
}

// Sets nothing but the chunk's fill, which leaves the track and the 11px corners to
// progress_view_base. step_bar, by contrast, brings its own track and 8px corners.
QString chunk_only(const QString& chunk_background) {
    return QStringLiteral(R"(
QProgressBar::chunk {
    background: %1;
}
)")
        .arg(chunk_background);
}

// `name` is the box's object name and becomes an id selector: "RebootBox" gives `#RebootBox { ...
// }`. Selecting by id keeps the border and background off the labels inside the box.
QString success_box(const char* name) {
    return palette::sheet(R"(
#%1 {
    background-color: @surface_raised;
    border: 1px solid @border_default;
    border-radius: 12px;
}
)")
        .arg(QLatin1String(name));
}

}  // namespace

QString driver_item_style() {
    // The sheet writes `image: %2` with no url() around it, so this string has to be the complete
    // value.
    const QString tick = asset_url(assets::TICK_SVG_ICON);
    // Id selectors such as `#DeviceName` outrank the plain QLabel rule wherever they stand, so
    // that rule is just the default for the row's other labels. One arg call fills both slots in a
    // single pass, so a percent sign and digit in the tick's path would not be taken for a slot.
    return palette::sheet(R"(
#DriverItem {
    background-color: @page_bg;
    border-bottom: 1px solid @surface_raised;
}
#DriverItem:hover {
    background-color: @row_hover_bg;
}
#DeviceName {
    color: @text_light;
    font-size: 13px;
    font-weight: 600;
}
QLabel {
    color: @text_muted;
    background: transparent;
}
#VersionLabel {
    color: @text_dim;
    font-size: 11px;
}
#VersionValue {
    color: @text_muted;
    font-size: 11px;
}
#UpdateBtn {
    color: @white;
    font-weight: 700;
    background: %1;
    border-radius: 6px;
}
QCheckBox::indicator {
    width: 16px;
    height: 16px;
    border: 1.5px solid @border_default;
    border-radius: 4px;
}
QCheckBox::indicator:checked {
    image: %2;
    background-color: @accent_light;
    border: 1.5px solid @accent_light;
}
)")
        .arg(gradient(palette::outdated, palette::outdated_light), tick);
}

QString update_all_btn_style() {
    // With two states, the `:disabled:hover` rule outweighs the plain `:hover` one, so pointing at
    // a disabled button does not light it up.
    return palette::sheet(R"(
#UpdateAllBtn {
    background-color: @update_all;
    color: @white;
    border-radius: 8px;
}
#UpdateAllBtn:hover {
    background-color: @update_all_hover;
}
#UpdateAllBtn:disabled {
    background-color: @button_disabled_bg;
    color: @button_text_disabled;
}
#UpdateAllBtn:disabled:hover {
    background-color: @button_disabled_bg;
}
)");
}

// The object name in the selector keeps the translucent black off the cover's child widgets.
QString card_overlay_style() { return palette::sheet("QWidget#CardOverlay { background-color: @black/200; }"); }
// Unlike the px sizes nearby, points follow the screen's logical DPI: at 96 DPI, 13pt is 13 x 96 /
// 72, about 17px.
QString info_card_name_style() {
    return palette::sheet(
        "font-family: 'Segoe UI'; font-size: 13pt; font-weight: bold; color: @card_text; background: transparent;");
}
QString info_card_category_style() {
    return palette::sheet(
        "color: @card_caption; font-size: 10px; font-weight: 700; letter-spacing: 0.5px; background: transparent;");
}
QString info_card_header_style() {
    return palette::sheet(
        "QFrame#CardHeader { background-color: @dialog_bg; border-top-left-radius: 10px; border-top-right-radius: 10px; }");
}
QString card_rule_style() { return palette::sheet("background-color: @card_separator; border: none;"); }
QString info_card_body_style() {
    return palette::sheet("QFrame#CardBody { background-color: @card_body_bg; border: none; border-radius: 0px; }");
}
QString card_heading_style() { return palette::sheet("color: @card_caption; font-size: 10px; font-weight: 800;"); }
QString info_card_row_style() { return palette::sheet("color: @text_secondary; font-size: 12px; font-weight: 600;"); }
QString info_card_value_style() { return palette::sheet("color: @card_text; font-weight: normal;"); }
QString info_card_latest_style() { return palette::sheet("color: @alert_orange; font-weight: 700;"); }
QString info_card_status_box_style() {
    return palette::sheet(
        "QFrame#StatusBox { background-color: @alert_box_bg; border: 1px solid @alert_box_border; border-radius: 6px; }");
}
QString info_card_status_style() {
    return palette::sheet("color: @alert_orange; font-size: 10px; font-weight: 800; background: transparent;");
}
// The QLabel rule is a default for labels anywhere in the card; a label with its own sheet
// overrides what that sheet sets.
QString uptodate_card_style() {
    return palette::sheet(
        "QWidget#MainCard { background-color: @dialog_bg; border: 1px solid @dialog_border; border-radius: 10px; } QLabel { background: transparent; color: @card_text; }");
}
QString uptodate_card_title_style() {
    return palette::sheet("font-size: 14px; font-weight: 600; color: @card_text; border: none;");
}
QString uptodate_card_header_style() {
    return palette::sheet(
        "QFrame#CardHeader { background-color: @dialog_bg; border-top-left-radius: 10px; border-top-right-radius: 10px; border-bottom: 1px solid @card_separator; } QLabel { border: none; color: @card_text; }");
}
QString uptodate_card_content_style() {
    return palette::sheet(
        "QFrame#CardContent { background-color: @card_body_bg; border: none; border-bottom-left-radius: 10px; border-bottom-right-radius: 10px; }");
}
// Rounds the bottom left corner with the same 10px as the card and its content frame, while
// uptodate_card_right_style rounds the opposite one. A square corner here would paint over the
// curve, so the radii must change together.
QString uptodate_card_left_style() {
    return palette::sheet(
        "QFrame#LeftPanel { background-color: @card_body_bg; border: none; border-bottom-left-radius: 10px; }");
}
// A 50px radius draws a full circle on a 100 by 100 frame. On a smaller one the radius no longer
// fits and Qt falls back to square corners, so size and radius go together.
QString check_disc_style() {
    return palette::sheet("QFrame#CheckDisc { background-color: @success_disc; border-radius: 50px; }");
}
QString secure_pill_style() {
    return palette::sheet(
        "QLabel { background-color: @success; border-radius: 10px; padding: 4px 12px; color: @white; font-size: 10px; font-weight: 800; }");
}
QString uptodate_note_style() { return palette::sheet("color: @success; font-size: 12px; font-weight: 600;"); }
QString uptodate_card_right_style() {
    return palette::sheet(
        "QFrame#RightPanel { background-color: @card_body_bg; border: none; border-bottom-right-radius: 10px; }");
}
QString uptodate_card_category_style() {
    return palette::sheet("color: @card_caption; font-size: 11px; font-weight: 700; letter-spacing: 0.5px;");
}
QString uptodate_card_name_style() {
    return palette::sheet("font-family: 'Segoe UI'; font-size: 15pt; font-weight: bold; color: @card_text;");
}
// QLabel derives from QFrame, so a bare QFrame selector would box in each label of the table; the
// object name prevents that.
QString property_table_style() {
    return palette::sheet(
        "QFrame#PropertyTable { background-color: @dialog_bg; border: 1px solid @dialog_border; border-radius: 8px; } QLabel { border: none; background: transparent; }");
}
QString property_name_style() { return palette::sheet("color: @text_secondary; font-size: 12px; font-weight: 500;"); }
QString property_value_style() { return palette::sheet("color: @card_text; font-size: 13px; font-weight: 600;"); }
// Hovering fills the button with its own border colour, so the outline melts into it.
QString uptodate_done_btn_style() {
    return palette::sheet(
        "QPushButton { background-color: @surface_raised; border: 1px solid @border_default; border-radius: 6px; color: @card_text; font-weight: 600; } QPushButton:hover { background-color: @border_default; }");
}

QString reboot_box_style() { return success_box("RebootBox"); }

QString status_box_style() { return success_box("StatusBox"); }

QString restart_btn_style() {
    return palette::sheet(R"(
QPushButton {
    background-color: @danger;
    color: @white;
    font-weight: bold;
    border-radius: 8px;
    padding: 0px 30px;
}
QPushButton:hover {
    background-color: @danger_deep;
}
)");
}

QString install_finish_btn_style() {
    return palette::sheet(R"(
QPushButton {
    background-color: @accent_light;
    color: @white;
    font-weight: bold;
    border-radius: 8px;
    padding: 0px 20px;
}
QPushButton:hover {
    background-color: @accent_strong;
}
)");
}

QString finish_btn_style() {
    return palette::sheet(R"(
QPushButton {
    background-color: @indigo;
    color: @white;
    font-weight: bold;
    border-radius: 8px;
    font-size: 14px;
}
QPushButton:hover {
    background-color: @indigo_deep;
}
)");
}

// The selector matches QTextEdit and its subclasses; QPlainTextEdit is not one of them and would
// stay unstyled.
QString console_win_style() {
    return palette::sheet(R"(
QTextEdit {
    background-color: @console_bg;
    border: 1px solid @surface_raised;
    border-radius: 8px;
    font-family: "Consolas", "Courier New", monospace;
    font-size: 12px;
    padding: 10px;
    color: @text_light;
}
)");
}

// The two backup bars share palette::warning: the current-item gradient ends on it and the total
// gradient starts from it.
QString backup_view_style() { return progress_view_base(true); }
QString backup_view_cb_style() { return step_bar(gradient(palette::warning_light, palette::warning)); }
QString backup_view_tb_style() { return step_bar(gradient(palette::warning, palette::warning_deep)); }

QString download_view_style() { return progress_view_base(true); }
// The colour name is resolved here, before the call, because step_bar fills its slot after its own
// palette pass.
QString download_view_cb_style() { return step_bar(palette::sheet("@info_sky")); }
QString download_view_tb_style() { return step_bar(palette::sheet("@accent_strong")); }

QString install_view_style() { return progress_view_base(true); }
QString install_view_cb_style() { return step_bar(gradient(palette::purple, palette::fuchsia)); }
QString install_view_tb_style() { return step_bar(gradient(palette::indigo, palette::indigo_light)); }

QString restore_progress_view_style() { return progress_view_base(false); }
// The same colour pairs as the install bars, but through chunk_only, so these bars keep the track
// of the restore view's base sheet.
QString restore_view_cb_style() { return chunk_only(gradient(palette::purple, palette::fuchsia)); }
QString restore_view_tb_style() { return chunk_only(gradient(palette::indigo, palette::indigo_light)); }

}  // namespace quorvane::styles
