#include "ui/styles/chrome.h"

#include "ui/palette.h"

namespace quorvane::styles {

QString sidebar_button_style(bool selected) {
    return palette::sheet(
               "QPushButton#SidebarBtn { background-color: %1; border: none; border-radius: 8px; "
               "margin: 4px 6px; }"
               "QPushButton#SidebarBtn:hover { background-color: %2; }"
               "QLabel#SidebarBtnLabel { color: %3; background: transparent; "
               "font-family: \"Segoe UI\"; font-size: 12px; font-weight: 500; }")
        .arg(selected ? palette::panel_divider.css() : QStringLiteral("transparent"),
             (selected ? palette::nav_selected_hover : palette::sidebar_hover).css(),
             selected ? QStringLiteral("white") : palette::settings_text_muted.css());
}

QString sidebar_icon_style(int padding_left) {
    return QStringLiteral("background: transparent; padding-left: %1px;").arg(padding_left);
}

QString sidebar_icon_style() { return QStringLiteral("background: transparent;"); }

QString sidebar_toggle_style() {
    return palette::sheet(
        "QPushButton#SidebarToggle { background: transparent; border: none; color: @settings_text_muted; "
        "font-size: 18px; }"
        "QPushButton#SidebarToggle:hover { color: white; background: @sidebar_hover; }");
}

QString sidebar_overlay_style() { return palette::sheet("background: @black/0;"); }

QString right_panel_style() {
    return palette::sheet(R"(
QFrame#RightSidebar {
    background-color: @sidebar_bg;
    border-left: 1px solid @panel_divider;
}
QPushButton {
    background: transparent;
    text-align: left;
    padding: 12px 20px;
    border: none;
    color: @settings_text_muted;
    font-size: 13px;
}
QPushButton:hover {
    background-color: @sidebar_hover;
    color: white;
}
QLabel#MenuTitle {
    color: white;
    font-size: 14px;
    font-weight: bold;
}
)");
}

QString right_panel_separator_style() { return palette::sheet("background-color: @panel_divider; margin: 5px 0px;"); }

QString help_label_style() { return palette::sheet("color: @text_muted; font-size: 11px; background: transparent;"); }

QString busy_overlay_style() { return palette::sheet("background-color: @black/40;"); }

QString prescreen_feature_style() { return palette::sheet("color: @text_muted/0.9; font-size: 14px;"); }

}  // namespace quorvane::styles
