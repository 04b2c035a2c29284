/*
 * Holds the dark theme as one long sheet and sets it on a window, from where Qt applies its rules
 * to the child widgets too. Broad rules for all widgets and all push buttons come first, and rules
 * keyed on object names then override them for single parts. The sheet is built anew on each call
 * and replaced whole.
 */
#include "ui/styles/theme.h"

#include <QWidget>

#include "ui/palette.h"

namespace quorvane::styles {

// An object name outweighs a widget type, so QPushButton#SidebarBtn undoes the accent fill that a
// button without such a rule gets; renaming a part in code silently loses its look. The [state]
// rules read a dynamic property, which Qt looks at when it polishes the widget, so a changed state
// shows only after a re-polish. A state not listed here keeps the default value colour.
QString dark_theme_style() {
    return palette::sheet(R"(
QWidget {
    color: @base_text;
    font-family: "Segoe UI";
}
#ContentArea {
    background-color: @content_bg;
}
#SidebarContainer {
    background-color: @sidebar_bg;
}
QPushButton {
    background-color: @accent;
    color: white;
    border-radius: 6px;
    padding: 6px 12px;
}
QPushButton:hover {
    background-color: @accent_hover;
}
QPushButton#SidebarBtn {
    background: transparent;
    border: none;
    padding: 0px;
    color: @settings_text_muted;
}
QPushButton#SidebarToggle {
    background: transparent;
    border: none;
    color: @settings_text_muted;
}
QFrame#TitleBar {
    background-color: @title_bar_bg;
}
QLabel#TitleLabel {
    color: white;
    background-color: @title_bar_bg;
}
QPushButton#MenuButton {
    background: transparent;
    color: white;
    border-radius: 6px;
}
QPushButton#MenuButton:hover {
    background-color: @accent;
}
QPushButton#WindowButton {
    background: transparent;
    color: white;
    border-radius: 6px;
}
QPushButton#WindowButton:hover {
    background-color: @panel_divider;
}
QPushButton#CloseButton {
    background: transparent;
    color: white;
    border-radius: 6px;
}
QPushButton#CloseButton:hover {
    background-color: @close_red;
    color: white;
}
#AppRibbon {
    background-color: @ribbon_bg;
    border-bottom: 1px solid @settings_border;
}
#RibbonAppName {
    color: white;
    background-color: @ribbon_bg;
}
#RibbonVersion {
    color: @ribbon_version_text;
    background-color: @ribbon_bg;
}
#RibbonSystemInfo {
    color: @ribbon_info_text;
    font-size: 11px;
    background-color: @ribbon_bg;
}
#BottomRibbonContainer {
    background-color: @bottom_bar_bg;
    border-top: 1px solid @status_bar_border;
}
#BottomRibbon {
    background-color: @status_bar_bg;
    border-top: 1px solid @settings_border;
}
QLabel#BottomStatusTitle {
    font-size: 13px;
    font-weight: 600;
    color: @text_muted;
    background: transparent;
}
QLabel#BottomStatusValue {
    font-size: 13px;
    font-weight: 600;
    color: @status_value_default;
    background: transparent;
}
QLabel#BottomStatusValue[state="normal"] {
    color: @text_primary;
}
QLabel#BottomStatusValue[state="success"] {
    color: @success;
}
QLabel#BottomStatusValue[state="error"] {
    color: @danger;
}
)");
}

void apply_dark_theme(QWidget* window) {
    if (window != nullptr) {
        window->setStyleSheet(dark_theme_style());
    }
}

}  // namespace quorvane::styles
