#include "ui/styles/driver_widgets_styles.h"

#include "base/assets.h"
#include "ui/styles/asset_url.h"

namespace quorvane::styles {

namespace {

QString gradient(const char* from, const char* to) {
    return QStringLiteral("qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, stop:0 %1, stop:1 %2)")
        .arg(QLatin1String(from), QLatin1String(to));
}

// The step views' base sheet; the restore view leaves out the text's size and weight.
QString progress_view_base(bool sized_text) {
    QString sheet = QStringLiteral(R"(
QProgressBar {
    background-color: #0f172a;
    border: none;
    border-radius: 11px;
    text-align: center;
    color: transparent;
)");
    if (sized_text) {
        sheet += QStringLiteral(R"(    font-size: 10px;
    font-weight: bold;
)");
    }
    sheet += QStringLiteral(R"(}
QProgressBar::chunk {
    border-radius: 11px;
}
)");
    return sheet;
}

// A step view's bar: the track and a chunk of `chunk_background`.
QString step_bar(const QString& chunk_background) {
    return QStringLiteral(R"(
QProgressBar {
    background-color: #0f172a;
    border: none;
    border-radius: 8px;
}
QProgressBar::chunk {
    background: %1;
    border-radius: 8px;
}
)")
        .arg(chunk_background);
}

QString chunk_only(const QString& chunk_background) {
    return QStringLiteral(R"(
QProgressBar::chunk {
    background: %1;
}
)")
        .arg(chunk_background);
}

QString success_box(const char* name) {
    return QStringLiteral(R"(
#%1 {
    background-color: #1e293b;
    border: 1px solid #334155;
    border-radius: 12px;
}
)")
        .arg(QLatin1String(name));
}

}  // namespace

QString driver_item_style() {
    const QString tick = asset_url(assets::TICK_SVG_ICON);
    return QStringLiteral(R"(
#DriverItem {
    background-color: #0f172a;
    border-bottom: 1px solid #1e293b;
}
#DriverItem:hover {
    background-color: #1a2540;
}
#DeviceName {
    color: #e2e8f0;
    font-size: 13px;
    font-weight: 600;
}
QLabel {
    color: #94a3b8;
    background: transparent;
}
#VersionLabel {
    color: #475569;
    font-size: 11px;
}
#VersionValue {
    color: #94a3b8;
    font-size: 11px;
}
#UpdateBtn {
    color: white;
    font-weight: 700;
    background: %1;
    border-radius: 6px;
}
QCheckBox::indicator {
    width: 16px;
    height: 16px;
    border: 1.5px solid #334155;
    border-radius: 4px;
}
QCheckBox::indicator:checked {
    image: %2;
    background-color: #3b82f6;
    border: 1.5px solid #3b82f6;
}
)")
        .arg(gradient("#f97316", "#fb923c"), tick);
}

QString update_all_btn_style() {
    return QStringLiteral(R"(
#UpdateAllBtn {
    background-color: #0078D4;
    color: white;
    border-radius: 8px;
}
#UpdateAllBtn:hover {
    background-color: #005A9E;
}
#UpdateAllBtn:disabled {
    background-color: #D3D3D3;
    color: #A0A0A0;
}
#UpdateAllBtn:disabled:hover {
    background-color: #D3D3D3;
}
)");
}

QString card_overlay_style() { return QStringLiteral("QWidget#CardOverlay { background-color: rgba(0, 0, 0, 200); }"); }
QString info_card_name_style() {
    return QStringLiteral(
        "font-family: 'Segoe UI'; font-size: 13pt; font-weight: bold; color: #e8edf5; background: transparent;");
}
QString info_card_category_style() {
    return QStringLiteral(
        "color: #8ea1bb; font-size: 10px; font-weight: 700; letter-spacing: 0.5px; background: transparent;");
}
QString info_card_header_style() {
    return QStringLiteral(
        "QFrame#CardHeader { background-color: #0f1624; border-top-left-radius: 10px; border-top-right-radius: 10px; }");
}
QString card_rule_style() { return QStringLiteral("background-color: #29374a; border: none;"); }
QString info_card_body_style() {
    return QStringLiteral("QFrame#CardBody { background-color: #0b1220; border: none; border-radius: 0px; }");
}
QString card_heading_style() { return QStringLiteral("color: #8ea1bb; font-size: 10px; font-weight: 800;"); }
QString info_card_row_style() { return QStringLiteral("color: #cbd5e1; font-size: 12px; font-weight: 600;"); }
QString info_card_value_style() { return QStringLiteral("color: #e8edf5; font-weight: normal;"); }
QString info_card_latest_style() { return QStringLiteral("color: #ff7517; font-weight: 700;"); }
QString info_card_status_box_style() {
    return QStringLiteral(
        "QFrame#StatusBox { background-color: #1a1512; border: 1px solid #3d2215; border-radius: 6px; }");
}
QString info_card_status_style() {
    return QStringLiteral("color: #ff7517; font-size: 10px; font-weight: 800; background: transparent;");
}
QString uptodate_card_style() {
    return QStringLiteral(
        "QWidget#MainCard { background-color: #0f1624; border: 1px solid #1d293b; border-radius: 10px; } QLabel { background: transparent; color: #e8edf5; }");
}
QString uptodate_card_title_style() {
    return QStringLiteral("font-size: 14px; font-weight: 600; color: #e8edf5; border: none;");
}
QString uptodate_card_header_style() {
    return QStringLiteral(
        "QFrame#CardHeader { background-color: #0f1624; border-top-left-radius: 10px; border-top-right-radius: 10px; border-bottom: 1px solid #29374a; } QLabel { border: none; color: #e8edf5; }");
}
QString uptodate_card_content_style() {
    return QStringLiteral(
        "QFrame#CardContent { background-color: #0b1220; border: none; border-bottom-left-radius: 10px; border-bottom-right-radius: 10px; }");
}
QString uptodate_card_left_style() {
    return QStringLiteral(
        "QFrame#LeftPanel { background-color: #0b1220; border: none; border-bottom-left-radius: 10px; }");
}
QString check_disc_style() {
    return QStringLiteral("QFrame#CheckDisc { background-color: #064e3b; border-radius: 50px; }");
}
QString secure_pill_style() {
    return QStringLiteral(
        "QLabel { background-color: #10b981; border-radius: 10px; padding: 4px 12px; color: white; font-size: 10px; font-weight: 800; }");
}
QString uptodate_note_style() { return QStringLiteral("color: #10b981; font-size: 12px; font-weight: 600;"); }
QString uptodate_card_right_style() {
    return QStringLiteral(
        "QFrame#RightPanel { background-color: #0b1220; border: none; border-bottom-right-radius: 10px; }");
}
QString uptodate_card_category_style() {
    return QStringLiteral("color: #8ea1bb; font-size: 11px; font-weight: 700; letter-spacing: 0.5px;");
}
QString uptodate_card_name_style() {
    return QStringLiteral("font-family: 'Segoe UI'; font-size: 15pt; font-weight: bold; color: #e8edf5;");
}
QString property_table_style() {
    return QStringLiteral(
        "QFrame#PropertyTable { background-color: #0f1624; border: 1px solid #1d293b; border-radius: 8px; } QLabel { border: none; background: transparent; }");
}
QString property_name_style() { return QStringLiteral("color: #cbd5e1; font-size: 12px; font-weight: 500;"); }
QString property_value_style() { return QStringLiteral("color: #e8edf5; font-size: 13px; font-weight: 600;"); }
QString uptodate_done_btn_style() {
    return QStringLiteral(
        "QPushButton { background-color: #1e293b; border: 1px solid #334155; border-radius: 6px; color: #e8edf5; font-weight: 600; } QPushButton:hover { background-color: #334155; }");
}

QString reboot_box_style() { return success_box("RebootBox"); }

QString status_box_style() { return success_box("StatusBox"); }

QString restart_btn_style() {
    return QStringLiteral(R"(
QPushButton {
    background-color: #ef4444;
    color: white;
    font-weight: bold;
    border-radius: 8px;
    padding: 0px 30px;
}
QPushButton:hover {
    background-color: #dc2626;
}
)");
}

QString install_finish_btn_style() {
    return QStringLiteral(R"(
QPushButton {
    background-color: #3b82f6;
    color: white;
    font-weight: bold;
    border-radius: 8px;
    padding: 0px 20px;
}
QPushButton:hover {
    background-color: #2563eb;
}
)");
}

QString finish_btn_style() {
    return QStringLiteral(R"(
QPushButton {
    background-color: #6366f1;
    color: white;
    font-weight: bold;
    border-radius: 8px;
    font-size: 14px;
}
QPushButton:hover {
    background-color: #4f46e5;
}
)");
}

QString console_win_style() {
    return QStringLiteral(R"(
QTextEdit {
    background-color: #090d16;
    border: 1px solid #1e293b;
    border-radius: 8px;
    font-family: "Consolas", "Courier New", monospace;
    font-size: 12px;
    padding: 10px;
    color: #e2e8f0;
}
)");
}

QString backup_view_style() { return progress_view_base(true); }
QString backup_view_cb_style() { return step_bar(gradient("#fbbf24", "#f59e0b")); }
QString backup_view_tb_style() { return step_bar(gradient("#f59e0b", "#b45309")); }

QString download_view_style() { return progress_view_base(true); }
QString download_view_cb_style() { return step_bar(QStringLiteral("#38bdf8")); }
QString download_view_tb_style() { return step_bar(QStringLiteral("#2563eb")); }

QString install_view_style() { return progress_view_base(true); }
QString install_view_cb_style() { return step_bar(gradient("#a855f7", "#d946ef")); }
QString install_view_tb_style() { return step_bar(gradient("#6366f1", "#818cf8")); }

QString restore_progress_view_style() { return progress_view_base(false); }
QString restore_view_cb_style() { return chunk_only(gradient("#a855f7", "#d946ef")); }
QString restore_view_tb_style() { return chunk_only(gradient("#6366f1", "#818cf8")); }

}  // namespace quorvane::styles
