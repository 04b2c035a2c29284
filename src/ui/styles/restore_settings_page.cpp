#include "ui/styles/restore_settings_page.h"

#include "ui/palette.h"

namespace quorvane::styles {

namespace {

QString tab_button(const QString& background, const QString& text, const QString& hover) {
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
        .arg(background, text, hover);
}

}  // namespace

QString table_container_style() {
    return palette::sheet(R"(
QFrame {
    background-color: @ribbon_bg;
    border: 1px solid @settings_border;
    border-radius: 8px;
}
)");
}

QString table_style() {
    return palette::sheet(R"(
QTableWidget {
    background-color: @ribbon_bg;
    border: none;
    gridline-color: @table_grid;
    color: @settings_text;
    outline: none;
}
QTableWidget::item {
    padding: 12px;
    border-right: 1px solid @table_grid;
    border-bottom: 1px solid @table_grid;
}
QTableWidget::item:hover {
    background-color: @table_row_hover;
}
QTableWidget::item:selected {
    background-color: @accent;
    color: white;
}
QHeaderView::section {
    background-color: @control_bg;
    color: @white;
    padding: 6px;
    font-weight: bold;
    border: none;
    border-right: 1px solid @table_grid;
    border-bottom: 1px solid @settings_border;
}
)");
}

QString restore_table_frame_style() {
    // The table's rules come last: where they and the frame rule both reach
    // the table, they win as its own sheet did. Alternate rows in the table's
    // own dark tone: the palette's light one would leave every second row's
    // pale text unreadable.
    return table_container_style() + table_style() +
           palette::sheet("QTableWidget { alternate-background-color: @table_alternate_row; }");
}

QString restore_btn_style() {
    return tab_button(palette::accent.css(), QStringLiteral("white"), palette::accent_hover.css());
}
QString remove_btn_style() {
    return tab_button(palette::remove_red.css(), QStringLiteral("white"), palette::remove_red_hover.css());
}
QString disabled_restore_btn_style() {
    return tab_button(palette::accent_disabled.css(), palette::text_disabled.css(), palette::accent_disabled.css());
}
QString disabled_remove_btn_style() {
    return tab_button(palette::remove_red_disabled.css(), palette::remove_text_disabled.css(),
                      palette::remove_red_disabled.css());
}

}  // namespace quorvane::styles
