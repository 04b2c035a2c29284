/*
 * Supplies the scan page's main sheet and the small sheets for scan headings, step rows, console
 * lines and the result view. The main sheet styles widgets by object name from the page's root,
 * while most of the others are bare declarations for a single label. Step rows combine a caption
 * or item sheet with a percentage sheet built by percent_style. Console lines pick their colour
 * from the message's level at call time.
 */
#include "ui/styles/scan_page.h"

#include "base/assets.h"
#include "ui/styles/asset_url.h"
#include "ui/styles/common.h"
#include "ui/palette.h"

namespace quorvane::styles {

QString scan_page_style() {
    // Joined from pieces: the scroll bar rules go in between two complete rules, and the tick's
    // address goes inside an open `image:` declaration that the last piece ends. `#UpdateAllBtn`
    // gets its font and padding here but no background, which update_all_btn_style holds. The
    // `QScrollArea > QWidget > QWidget` rule clears the viewport's content widget and, being a
    // chain of direct children, leaves deeper widgets alone.
    return palette::sheet(R"(
QWidget#ScanRoot {
    background-color: @scan_page_bg;
}
QLabel {
    font-family: "Segoe UI", sans-serif;
    background: transparent;
    color: @text_secondary;
}
#HeaderCard {
    background-color: @page_bg;
    border: 1px solid @surface_raised;
    border-radius: 14px;
}
#PageTitle {
    font-size: 26px;
    font-weight: 800;
    color: @text_primary;
    letter-spacing: -0.5px;
}
#SummaryText {
    font-size: 15px;
    font-weight: 700;
    color: @caution;
}
#SummaryTextGreen {
    font-size: 15px;
    font-weight: 700;
    color: @success;
}
#RecommendedText {
    font-size: 10px;
    font-weight: 500;
    color: @text_dim;
}
#UpdateAllBtn {
    color: @white;
    border: none;
    border-radius: 8px;
    padding: 10px 32px;
    font-family: "Segoe UI";
    font-size: 14px;
    font-weight: 700;
}
#RescanBtn {
    background: qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, stop:0 @success_deep, stop:1 @success);
    color: @white;
    border: none;
    border-radius: 8px;
    padding: 10px 32px;
    font-family: "Segoe UI";
    font-size: 14px;
    font-weight: 700;
}
#RescanBtn:hover {
    background: qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, stop:0 @success_darker, stop:1 @success_deep);
}
#ListContainer {
    background-color: @page_bg;
    border: 1px solid @surface_raised;
    border-radius: 14px;
}
#SectionHeader {
    background-color: @side_panel_bg;
    border-top-left-radius: 14px;
    border-top-right-radius: 14px;
    border-bottom: 1px solid @surface_raised;
}
#SectionHeaderLabel {
    color: @text_muted;
    font-family: "Segoe UI";
    font-size: 12px;
    font-weight: 700;
    letter-spacing: 0.5px;
}
QScrollArea {
    border: none;
    background: transparent;
}
QScrollArea > QWidget > QWidget {
    background: transparent;
}
)") + slim_vertical_scroll_bar() +
           palette::sheet(R"(QCheckBox::indicator {
    width: 16px;
    height: 16px;
    border: 1.5px solid @border_default;
    border-radius: 4px;
    background-color: @page_bg;
}
QCheckBox::indicator:checked {
    image: )") +
           asset_url(assets::TICK_SVG_ICON) + palette::sheet(R"(;
    background-color: @accent_light;
    border: 1.5px solid @accent_light;
}
)");
}

namespace {

// The first arg call fills the lowest slot, `%1`, with the weight and the second fills `%2`, so
// the calls must stay in this order. The 14px size and 2px padding match step_item_style and
// step_caption_style, which keeps a row's text and figure level.
QString percent_style(int weight, QString colour) {
    return QStringLiteral("font-size: 14px; padding: 2px; font-weight: %1; color: %2;").arg(weight).arg(colour);
}

}  // namespace

// With no selector, Qt applies the declaration to the container's child widgets as well, unless
// their own sheets set a background, as the headings below do.
QString scan_view_container_style() { return palette::sheet("background-color: @page_bg;"); }

QString driver_scan_heading_style() {
    return palette::sheet(
        "font-size: 18px; font-weight: 600; color: @text_light; font-family: 'Segoe UI'; background: transparent;");
}

QString driver_scan_path_style() {
    return palette::sheet("color: @text_faint; font-size: 12px; font-family: 'Segoe UI'; background: transparent;");
}

QString scan_complete_style() {
    return palette::sheet(
        "font-size: 20px; font-weight: 700; color: @success; font-family: 'Segoe UI'; background: transparent;");
}

// Same size and weight as driver_scan_heading_style, in the danger colour, so a label changed from
// one to the other keeps its dimensions. scan_failure_title_style pairs with scan_complete_style
// in the same way.
QString scan_failed_heading_style() {
    return palette::sheet(
        "font-size: 18px; font-weight: 600; color: @danger; font-family: 'Segoe UI'; background: transparent;");
}

QString scan_failure_title_style() {
    return palette::sheet(
        "font-size: 20px; font-weight: 700; color: @danger; font-family: 'Segoe UI'; background: transparent;");
}

QString scan_try_again_btn_style() {
    return palette::sheet(
        "QPushButton { background-color: @accent; color: @white; border: none; border-radius: 6px; "
        "padding: 8px 20px; font-size: 13px; font-family: 'Segoe UI'; } "
        "QPushButton:hover { background-color: @accent_hover; }");
}

// Padding, font and radius equal those of scan_try_again_btn_style, so the two buttons match in
// height; change them together.
QString scan_overview_btn_style() {
    return palette::sheet(
        "QPushButton { background-color: @back_button_bg; color: @text_light; border: none; border-radius: 6px; "
        "padding: 8px 20px; font-size: 13px; font-family: 'Segoe UI'; } "
        "QPushButton:hover { background-color: @back_button_hover; }");
}

QString step_item_style() {
    return palette::sheet("font-size: 14px; font-weight: 500; color: @text_muted; padding: 2px;");
}

QString step_caption_style() {
    return palette::sheet("font-size: 14px; font-weight: 600; color: @text_muted; padding: 2px;");
}

// These colours go with the step bars' chunks in the driver widget sheets. The download pair uses
// exactly the bars' info_sky and accent_strong, and the install pair the colours its two gradients
// start from, so recolouring a bar calls for the same change here.
QString backup_task_percent_style() { return percent_style(700, palette::warning.css()); }
QString backup_total_percent_style() { return percent_style(700, palette::warning_dark.css()); }
QString download_task_percent_style() { return percent_style(700, palette::info_sky.css()); }
QString download_total_percent_style() { return percent_style(700, palette::accent_strong.css()); }
QString install_task_percent_style() { return percent_style(500, palette::purple.css()); }
QString install_total_percent_style() { return percent_style(700, palette::indigo.css()); }

QString console_header_style() {
    return palette::sheet(
        "font-size: 12px; font-weight: 700; color: @text_faint; text-transform: uppercase; "
        "padding: 4px 0px;");
}

QString console_line_style(const QString& level) {
    // Lowering the case once lets "ERROR", "Error" and "error" all match the lower-case names
    // below. Spaces are not trimmed, so " error" would miss.
    const QString key = level.toLower();
    // An empty or unknown level fails all four tests and gets text_light, so such a line still
    // shows in a readable default. "Warning", for example, becomes "warning", fails the first two
    // tests and takes palette::warning.
    const palette::Colour colour = key == QLatin1String("info")      ? palette::text_muted
                                   : key == QLatin1String("success") ? palette::success
                                   : key == QLatin1String("warning") ? palette::warning
                                   : key == QLatin1String("error")   ? palette::danger
                                                                     : palette::text_light;
    return QStringLiteral("color: ") + colour.css() + QLatin1Char(';');
}

QString result_title_style() { return palette::sheet("font-size: 34px; font-weight: bold; color: @white;"); }

QString result_summary_style() { return palette::sheet("font-size: 18px; color: @text_muted;"); }

// Differs from result_status_text_style just in colour, which sets the reboot notice apart from
// the plain status text.
QString result_reboot_text_style() {
    return palette::sheet("font-size: 16px; font-weight: 600; color: @warning_light;");
}

QString result_status_text_style() { return palette::sheet("font-size: 16px; font-weight: 600; color: @white;"); }

}  // namespace quorvane::styles
