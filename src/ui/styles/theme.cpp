#include "ui/styles/theme.h"

#include <QWidget>

namespace quorvane::styles {

QString dark_theme_style() {
    return QStringLiteral(R"(
QWidget {
    color: #222;
    font-family: "Segoe UI";
}
#ContentArea {
    background-color: #212840;
}
#SidebarContainer {
    background-color: #171c2c;
}
QPushButton {
    background-color: #2b7cff;
    color: white;
    border-radius: 6px;
    padding: 6px 12px;
}
QPushButton:hover {
    background-color: #1f5fd6;
}
QPushButton#SidebarBtn {
    background: transparent;
    border: none;
    padding: 0px;
    color: #aab4c8;
}
QPushButton#SidebarToggle {
    background: transparent;
    border: none;
    color: #aab4c8;
}
QFrame#TitleBar {
    background-color: #252730;
}
QLabel#TitleLabel {
    color: white;
    background-color: #252730;
}
QPushButton#MenuButton {
    background: transparent;
    color: white;
    border-radius: 6px;
}
QPushButton#MenuButton:hover {
    background-color: #2b7cff;
}
QPushButton#WindowButton {
    background: transparent;
    color: white;
    border-radius: 6px;
}
QPushButton#WindowButton:hover {
    background-color: #2f3340;
}
QPushButton#CloseButton {
    background: transparent;
    color: white;
    border-radius: 6px;
}
QPushButton#CloseButton:hover {
    background-color: #e81123;
    color: white;
}
#AppRibbon {
    background-color: #1a2033;
    border-bottom: 1px solid #3a3a3a;
}
#RibbonAppName {
    color: white;
    background-color: #1a2033;
}
#RibbonVersion {
    color: #aaaaaa;
    background-color: #1a2033;
}
#RibbonSystemInfo {
    color: #bbbbbb;
    font-size: 11px;
    background-color: #1a2033;
}
#BottomRibbonContainer {
    background-color: #1A2035;
    border-top: 1px solid #5e5e5e;
}
#BottomRibbon {
    background-color: #2b2b2b;
    border-top: 1px solid #3a3a3a;
}
QLabel#BottomStatusTitle {
    font-size: 13px;
    font-weight: 600;
    color: #94a3b8;
    background: transparent;
}
QLabel#BottomStatusValue {
    font-size: 13px;
    font-weight: 600;
    color: #4cd964;
    background: transparent;
}
QLabel#BottomStatusValue[state="normal"] {
    color: #f8fafc;
}
QLabel#BottomStatusValue[state="success"] {
    color: #10b981;
}
QLabel#BottomStatusValue[state="error"] {
    color: #ef4444;
}
)");
}

void apply_dark_theme(QWidget* window) {
    if (window != nullptr) {
        window->setStyleSheet(dark_theme_style());
    }
}

}  // namespace quorvane::styles
