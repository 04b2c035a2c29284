/*
 * Builds the sheets of the Drivers and Ignore list tabs as strings, with palette::sheet turning
 * each `@name` into a palette colour. Two of them are joined with the shared text rules for the
 * Drivers tab; the Ignore list's sheets stand alone.
 */
#include "ui/styles/driver_settings_page.h"

#include "ui/palette.h"
#include "ui/styles/general_settings_page.h"

namespace quorvane::styles {

QString drv_setting_pg_style() {
    return palette::sheet(R"(
QLineEdit:focus {
    border: 1px solid @accent;
}
QPushButton {
    background-color: @accent;
    color: white;
    border-radius: 6px;
    padding: 6px 14px;
}
QPushButton:hover {
    background-color: @accent_hover;
}
)");
}

QString drv_setting_tab_style() { return settings_text_style() + smll_line_edit_style() + drv_setting_pg_style(); }

QString ignore_title_style() { return QStringLiteral("color: white;"); }

QString ignore_description_style() { return palette::sheet("color: @settings_text_muted; font-size: 13px;"); }

// QTableWidget and QLabel derive from QFrame, so this type selector reaches them inside the frame
// too. The table's own sheet says `border: none` to shed the extra line.
QString ignore_table_frame_style() {
    return palette::sheet(
        "QFrame { background-color: @ribbon_bg; border: 1px solid @settings_border; "
        "border-radius: 8px; }");
}

// The frame's 8px radius less its 1px border gives the 7px used here, so the table and header
// corners follow the inside of the frame's curve.
QString ignore_table_style() {
    return palette::sheet(R"(
QTableWidget {
    background-color: @ribbon_bg;
    alternate-background-color: @content_bg;
    color: @settings_text;
    border: none;
    outline: none;
    border-radius: 7px;
}
QTableWidget::item {
    padding: 12px;
    border-bottom: 1px solid @row_divider;
}
QTableWidget::item:selected {
    background-color: @accent;
    color: white;
}
QHeaderView::section {
    background-color: @control_bg;
    color: white;
    font-weight: bold;
    padding: 12px;
    border: none;
    border-bottom: 1px solid @settings_border;
    border-top-left-radius: 7px;
    border-top-right-radius: 7px;
}
)");
}

// A pressed button is normally hovered as well and both rules weigh the same, so the pressed rule
// has to come last to win.
QString ignore_remove_btn_style() {
    return palette::sheet(
        "QPushButton { color: white; background-color: @dialog_border_light; border-radius: 6px; border: none; }"
        "QPushButton:hover { background-color: @button_hover_grey; }"
        "QPushButton:pressed { background-color: @button_pressed_grey; }");
}

// Focus changes the border's colour but keeps its 1px width, so the text does not shift.
QString smll_line_edit_style() {
    return palette::sheet(R"(
QLineEdit {
    background-color: @ribbon_bg;
    border: 1px solid @row_divider;
    border-radius: 6px;
    padding: 0px 14px;
    color: white;
}
QLineEdit:focus {
    border: 1px solid @accent;
}
)");
}

}  // namespace quorvane::styles
