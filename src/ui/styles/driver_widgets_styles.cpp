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
