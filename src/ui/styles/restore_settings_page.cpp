#include "ui/styles/restore_settings_page.h"

namespace quorvane::styles {

namespace {

QString tab_button(const char* background, const char* text, const char* hover) {
    return QStringLiteral(R"(
QPushButton {
    background-color: %1;
    color: %2;
    border-radius: 6px;
    border: none;
}
QPushButton:hover {
    background-color: %3;
    border-radius: 6px;
    border: none;
}
)")
        .arg(QLatin1String(background), QLatin1String(text), QLatin1String(hover));
}

}  // namespace

QString table_container_style() {
    return QStringLiteral(R"(
QFrame {
    background-color: #1a2033;
    border: 1px solid #3a3a3a;
    border-radius: 8px;
}
)");
}

QString table_style() {
    return QStringLiteral(R"(
QTableWidget {
    background-color: #1a2033;
    border: none;
    gridline-color: #2b3148;
    color: #d6dbe6;
    outline: none;
}
QTableWidget::item {
    padding: 12px;
    border-right: 1px solid #2b3148;
    border-bottom: 1px solid #2b3148;
}
QTableWidget::item:hover {
    background-color: #232a44;
}
QTableWidget::item:selected {
    background-color: #2b7cff;
    color: white;
}
QHeaderView::section {
    background-color: #252b3d;
    color: #ffffff;
    padding: 6px;
    font-weight: bold;
    border: none;
    border-right: 1px solid #2b3148;
    border-bottom: 1px solid #3a3a3a;
}
)");
}

QString restore_btn_style() { return tab_button("#2b7cff", "white", "#1f5fd6"); }
QString remove_btn_style() { return tab_button("#e53e3e", "white", "#c53030"); }
QString disabled_restore_btn_style() { return tab_button("#1a4b9c", "#a0aec0", "#1a4b9c"); }
QString disabled_remove_btn_style() { return tab_button("#742a2a", "#cbd5e0", "#742a2a"); }

}  // namespace quorvane::styles
