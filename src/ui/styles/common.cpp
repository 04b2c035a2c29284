#include "ui/styles/common.h"

#include "ui/palette.h"

namespace quorvane::styles {

QString push_btn_style() {
    return palette::sheet(R"(
QPushButton {
    background-color: @accent;
    color: white;
    border-radius: 6px;
    padding: 6px 14px;
}
QPushButton:hover {
    background-color: @accent_hover;
}
QPushButton:disabled {
    background-color: @accent_disabled;
    color: @text_disabled;
    border-radius: 6px;
    border: none;
}
)");
}

QString colored_bg(const QString& color) { return QStringLiteral("background: ") + color + QStringLiteral(";"); }

QString transparent_bg() { return QStringLiteral("background: transparent;"); }

QString no_border() { return QStringLiteral("border: none;"); }

QString slim_vertical_scroll_bar() {
    return palette::sheet(R"(
QScrollBar:vertical {
    border: none;
    background: @page_bg;
    width: 6px;
    margin: 4px 0px 4px 0px;
    border-radius: 3px;
}
QScrollBar::handle:vertical {
    background: @surface_raised;
    min-height: 30px;
    border-radius: 3px;
}
QScrollBar::handle:vertical:hover {
    background: @border_default;
}
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical {
    height: 0px;
}
)");
}

QString transparent_bg_no_border() { return QStringLiteral("background: transparent; border: none;"); }

QString ask_btn_style() {
    return palette::sheet(R"(
QPushButton {
    color: @info_sky;
    font-size: 11px;
    font-weight: 600;
    text-decoration: underline;
    background: transparent;
    border: none;
    padding: 2px 0px;
    min-width: 70px;
}
QPushButton:hover {
    color: @info_sky_light;
}
)");
}

QString busy_ovrlay_lbl_style(int alpha) {
    return palette::sheet(R"(
QLabel {
    background: transparent;
    color: @white/%1;
    font-size: 18px;
    font-weight: bold;
}
)")
        .arg(alpha);
}

QString modal_close_btn_style() {
    return palette::sheet(R"(
QPushButton#closeBtn {
    background: transparent;
    border-radius: 5px;
    color: white;
    font-size: 11px;
    font-weight: bold;
}
QPushButton#closeBtn:hover {
    background-color: @close_red;
}
)");
}

QString drv_modal_upd_btn_style() {
    return palette::sheet(R"(
QPushButton {
    background: transparent;
    border: 2px solid @accent_strong;
    color: @accent_strong;
    font-weight: 700;
    border-radius: 8px;
}
QPushButton:hover {
    background-color: @accent_strong/0.1;
}
)");
}

QString drv_modal_compare_card_style() {
    return palette::sheet(R"(
QFrame#ComparisonCard {
    background-color: @dialog_bg;
    border: 1px solid @dialog_border;
    border-radius: 8px;
}
QLabel {
    border: none;
    color: @white;
}
)");
}

QString drv_modal_card_style() {
    return palette::sheet(R"(
QWidget#MainCard {
    background-color: @dialog_bg;
    border: 1px solid @dialog_border;
    border-radius: 10px;
}
QLabel {
    background: transparent;
    color: @white;
}
)");
}

}  // namespace quorvane::styles
