#include "ui/styles/cleaner_page.h"

#include "base/assets.h"
#include "ui/palette.h"
#include "ui/styles/asset_url.h"

namespace quorvane::styles {

QString cleaner_pg_style() {
    return palette::sheet(R"(
QWidget#CleanerRoot {
    background-color: @page_bg;
}
QLabel {
    color: @text_muted;
    font-family: "Segoe UI";
}
QProgressBar {
    background-color: @page_bg;
    border: 1px solid @surface_raised;
    border-radius: 4px;
    text-align: center;
    color: white;
    font-size: 10px;
    font-weight: bold;
}
QProgressBar::chunk {
    background: qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, stop:0 @success, stop:0.5 @success_light, stop:1 @success_pale);
    border-radius: 3px;
}
)");
}

QString item_chkbox_style() {
    return palette::sheet(R"(
QCheckBox {
    color: @text_secondary;
    spacing: 6px;
    background: transparent;
    padding: 1px 0px;
}
QCheckBox::indicator {
    width: 14px;
    height: 14px;
    border: 1px solid @white;
    border-radius: 3px;
    background: transparent;
}
QCheckBox::indicator:checked {
    image: )") +
           asset_url(assets::TICK_SVG_ICON) + palette::sheet(R"(;
    background: transparent;
    border: 1px solid @white;
}
)");
}

QString main_title_style() { return palette::sheet("color: @text_primary; margin-top: 25px;"); }

QString sub_title_style() { return palette::sheet("color: @text_muted; font-weight: 400; margin-bottom: 8px;"); }

QString res_container_style() {
    return palette::sheet(R"(
QFrame {
    background-color: @success/0.1;
    border: 1px solid @success/0.2;
    border-radius: 8px;
    padding: 4px;
}
)");
}

QString res_label_style() { return palette::sheet("color: @success; border: none; background: transparent;"); }

QString grid_card_style() {
    return palette::sheet(R"(
QFrame#CleaningCard {
    background-color: @surface_raised/0.4;
    border: 1px solid @border_default;
    border-radius: 16px;
}
)");
}

QString title_label_style() { return palette::sheet("color: @text_primary; letter-spacing: 1.4px;"); }

QString select_all_cb_style() {
    return palette::sheet(R"(
QCheckBox {
    color: @text_bright;
    padding: 6px 12px;
    background-color: @surface_raised;
    border: 1px solid @text_dim;
    border-radius: 8px;
}
QCheckBox:hover {
    background-color: @border_default;
    border: 1px solid @text_faint;
}
QCheckBox::indicator {
    width: 18px;
    height: 18px;
    border-radius: 4px;
    border: 2px solid @text_faint;
    background-color: @page_bg;
}
QCheckBox::indicator:checked {
    image: )") +
           asset_url(assets::TICK_SVG_ICON) + palette::sheet(R"(;
    background-color: @accent_light;
    border: 2px solid @accent_light;
}
)");
}

QString details_row_style() {
    return palette::sheet(R"(
QFrame#DetailsCard {
    background-color: @surface_raised/0.4;
    border: 1px solid @border_default;
    border-radius: 12px;
}
QProgressBar {
    background-color: @page_bg;
    border-radius: 8px;
    text-align: center;
    color: transparent;
    border: none;
}
QProgressBar::chunk {
    border-radius: 8px;
}
)");
}

QString task_progress_style() {
    return palette::sheet(R"(
QProgressBar::chunk {
    background-color: @info_sky;
}
)");
}

QString total_progress_style() {
    return palette::sheet(R"(
QProgressBar::chunk {
    background-color: @accent_strong;
}
)");
}

QString scan_heading_style() { return palette::sheet("color: @text_light; background: transparent;"); }

QString scan_path_style() { return palette::sheet("color: @text_faint; background: transparent;"); }

QString selected_count_style() { return palette::sheet("color: @text_muted; font-weight: 400;"); }

QString bar_caption_style() { return palette::sheet("color: @text_muted;"); }

QString bar_percent_style(palette::Colour colour) { return "color: " + colour.css() + ";"; }

}  // namespace quorvane::styles
