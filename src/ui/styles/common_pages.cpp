#include "ui/styles/common_pages.h"

#include "base/assets.h"
#include "ui/styles/asset_url.h"

namespace quorvane::styles {

namespace {

// Backup and Restore share everything from the label rule to the disabled start button.
// A row rule that only pads leaves the rows to the base style, which draws a box of
// its own beside the sheet's indicator; a transparent ground keeps the sheet in charge.
QString tree_page_body() {
    return QStringLiteral(R"(
QLabel {
    color: #94a3b8;
    font-family: "Segoe UI";
}
#PageTitle {
    font-size: 28px;
    font-weight: 700;
    color: #f8fafc;
}
#PageSubtitle {
    font-size: 14px;
    color: #64748b;
}
#ContentCard {
    background-color: #1e293b;
    border-radius: 12px;
    border: 1px solid #334155;
}
QTreeWidget {
    background: transparent;
    border: none;
    color: #cbd5e1;
    font-size: 13px;
    outline: none;
}
QTreeWidget::item {
    padding: 6px;
    background: transparent;
}
QTreeWidget::item:selected {
    background-color: #475569;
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
           asset_url(assets::TICK_SVG_ICON) + QStringLiteral(R"(;
}
QTreeWidget::indicator:indeterminate {
    border: 1px solid white;
    background: transparent;
}
QProgressBar {
    background-color: #334155;
    border-radius: 5px;
    text-align: center;
    color: white;
}
QProgressBar::chunk {
    background-color: #10b981;
    border-radius: 5px;
}
#StartButton {
    background-color: #2b7cff;
    color: white;
    border-radius: 6px;
    border: none;
}
#StartButton:hover {
    background-color: #1f5fd6;
}
#StartButton:disabled {
    background-color: #1a4b9c;
    color: #a0aec0;
    border-radius: 6px;
    border: none;
}
)");
}

}  // namespace

QString overview_pg_style() {
    return QStringLiteral(R"(
QWidget#OverviewRoot {
    background-color: #0f172a;
}
QLabel {
    color: #94a3b8;
    font-family: "Segoe UI", "Tahoma", sans-serif;
    border: none;
    background: transparent;
}
#StatBox {
    color: #f1f5f9;
    font-weight: 600;
    font-size: 15px;
    border: none;
    min-width: 100px;
}
#RightPanel {
    background-color: #111827;
    border-left: 1px solid #1e293b;
}
#FeatureCard {
    background-color: #1e293b;
    border-radius: 12px;
}
#FeatureCard:hover {
    background-color: #334155;
}
)");
}

QString backup_pg_style() {
    return QStringLiteral(R"(
QWidget#BackupRoot {
    background-color: #0f172a;
}
)") + tree_page_body() +
           QStringLiteral(R"(#DetailLabel {
    font-size: 13px;
    font-weight: 600;
    color: #94a3b8;
}
#DetailValue {
    font-size: 14px;
    font-weight: 700;
    color: #f8fafc;
}
)");
}

QString restore_pg_style() {
    return QStringLiteral(R"(
QWidget#RestoreRoot {
    background-color: #0f172a;
}
)") + tree_page_body() +
           QStringLiteral(R"(#BackButton {
    background-color: #3b82f6;
    color: white;
    border-radius: 6px;
    font-weight: 600;
}
#BackButton:hover {
    background-color: #2563eb;
}
)");
}

QString settings_pg_style() {
    return QStringLiteral(R"(
#ContentArea {
    background-color: #212840;
}
QTabWidget::pane {
    border: none;
    background-color: #212840;
    margin-top: 0px;
}
QTabBar {
    background-color: #1a2033;
    border-bottom: 1px solid #2f344a;
}
QTabBar::tab {
    background: transparent;
    color: #aab4c8;
    padding: 12px 0px;
    font-size: 12px;
    min-height: 30px;
}
QTabBar::tab:hover {
    color: white;
}
QTabBar::tab:selected {
    color: white;
    border-bottom: 3px solid #2b7cff;
}
QTabBar::tab:focus {
    outline: none;
}
)");
}

QString prescreen_pg_style() {
    return QStringLiteral(R"(
QWidget {
    background-color: #212840;
}
QLabel {
    color: rgba(248, 250, 252, 0.9);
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

}  // namespace quorvane::styles
