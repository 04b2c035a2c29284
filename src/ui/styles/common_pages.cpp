#include "ui/styles/common_pages.h"

#include "base/assets.h"
#include "ui/palette.h"
#include "ui/styles/asset_url.h"

namespace quorvane::styles {

namespace {

// Backup and Restore share everything from the label rule to the disabled start button.
// A row rule that only pads leaves the rows to the base style, which draws a box of
// its own beside the sheet's indicator; a transparent ground keeps the sheet in charge.
QString tree_page_body() {
    return palette::sheet(R"(
QLabel {
    color: @text_muted;
    font-family: "Segoe UI";
}
#PageTitle {
    font-size: 28px;
    font-weight: 700;
    color: @text_primary;
}
#PageSubtitle {
    font-size: 14px;
    color: @text_faint;
}
#ContentCard {
    background-color: @surface_raised;
    border-radius: 12px;
    border: 1px solid @border_default;
}
QTreeWidget {
    background: transparent;
    border: none;
    color: @text_secondary;
    font-size: 13px;
    outline: none;
}
QTreeWidget::item {
    padding: 6px;
    background: transparent;
}
QTreeWidget::item:selected {
    background-color: @text_dim;
}
QTreeWidget::indicator {
    width: 16px;
    height: 16px;
}
QTreeWidget::indicator:unchecked {
    border: 1px solid white;
    background: transparent;
}
QTreeWidget::indicator:checked {
    border: 1px solid white;
    background: transparent;
    image: )") +
           asset_url(assets::TICK_SVG_ICON) + palette::sheet(R"(;
}
QTreeWidget::indicator:indeterminate {
    border: 1px solid white;
    background: transparent;
}
QProgressBar {
    background-color: @border_default;
    border-radius: 5px;
    text-align: center;
    color: white;
}
QProgressBar::chunk {
    background-color: @success;
    border-radius: 5px;
}
#StartButton {
    background-color: @accent;
    color: white;
    border-radius: 6px;
    border: none;
}
#StartButton:hover {
    background-color: @accent_hover;
}
#StartButton:disabled {
    background-color: @accent_disabled;
    color: @text_disabled;
    border-radius: 6px;
    border: none;
}
)");
}

}  // namespace

QString overview_pg_style() {
    return palette::sheet(R"(
QWidget#OverviewRoot {
    background-color: @page_bg;
}
QLabel {
    color: @text_muted;
    font-family: "Segoe UI", "Tahoma", sans-serif;
    border: none;
    background: transparent;
}
#StatBox {
    color: @text_bright;
    font-weight: 600;
    font-size: 15px;
    border: none;
    min-width: 100px;
}
#RightPanel {
    background-color: @side_panel_bg;
    border-left: 1px solid @surface_raised;
}
#FeatureCard {
    background-color: @surface_raised;
    border-radius: 12px;
}
#FeatureCard:hover {
    background-color: @border_default;
}
)");
}

QString backup_pg_style() {
    return palette::sheet(R"(
QWidget#BackupRoot {
    background-color: @page_bg;
}
)") + tree_page_body() +
           palette::sheet(R"(#DetailLabel {
    font-size: 13px;
    font-weight: 600;
    color: @text_muted;
}
#DetailValue {
    font-size: 14px;
    font-weight: 700;
    color: @text_primary;
}
)");
}

QString restore_pg_style() {
    return palette::sheet(R"(
QWidget#RestoreRoot {
    background-color: @page_bg;
}
)") + tree_page_body() +
           palette::sheet(R"(#BackButton {
    background-color: @accent_light;
    color: white;
    border-radius: 6px;
    font-weight: 600;
}
#BackButton:hover {
    background-color: @accent_strong;
}
)");
}

QString settings_pg_style() {
    return palette::sheet(R"(
#ContentArea {
    background-color: @content_bg;
}
QTabWidget::pane {
    border: none;
    background-color: @content_bg;
    margin-top: 0px;
}
QTabBar {
    background-color: @ribbon_bg;
    border-bottom: 1px solid @row_divider;
}
QTabBar::tab {
    background: transparent;
    color: @settings_text_muted;
    padding: 12px 0px;
    font-size: 12px;
    min-height: 30px;
}
QTabBar::tab:hover {
    color: white;
}
QTabBar::tab:selected {
    color: white;
    border-bottom: 3px solid @accent;
}
QTabBar::tab:focus {
    outline: none;
}
)");
}

QString prescreen_pg_style() {
    return palette::sheet(R"(
QWidget {
    background-color: @content_bg;
}
QLabel {
    color: @text_primary/0.9;
    font-family: "Segoe UI";
    background: transparent;
}
#PreScreenTitle {
    font-size: 30px;
    font-weight: 700;
    margin-bottom: 10px;
}
)");
}

QString restore_caption_style() { return palette::sheet("font-size: 14px; font-weight: 600; color: @text_muted;"); }

QString restore_heading_style() { return palette::sheet("font-size: 24px; font-weight: bold; color: @text_primary;"); }

QString restore_percent_style(palette::Colour colour) {
    return QStringLiteral("font-size: 14px; font-weight: 700; color: %1;").arg(colour.css());
}

QString restore_done_title_style() {
    return palette::sheet("font-size: 30px; font-weight: bold; color: @text_primary;");
}

QString restore_done_count_style() {
    return palette::sheet("font-size: 16px; font-weight: normal; color: @text_muted;");
}

QString restore_failed_note_style() {
    return palette::sheet("font-size: 14px; font-weight: 600; color: @danger_light;");
}

QString restore_restart_note_style() {
    return palette::sheet("font-size: 14px; font-weight: 600; color: @warning_light;");
}

QString restore_done_note_style() {
    return palette::sheet("font-size: 14px; font-weight: normal; color: @text_faint;");
}

QString restore_detail_style() { return QStringLiteral("font-size:15px;"); }

}  // namespace quorvane::styles
