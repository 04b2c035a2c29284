#include "ui/styles/cleaner_page.h"

#include "base/assets.h"
#include "ui/styles/asset_url.h"

namespace quorvane::styles {

QString cleaner_pg_style() {
    return QStringLiteral(R"(
QWidget#CleanerRoot {
    background-color: #0f172a;
}
QLabel {
    color: #94a3b8;
    font-family: "Segoe UI";
}
QProgressBar {
    background-color: #0f172a;
    border: 1px solid #1e293b;
    border-radius: 4px;
    text-align: center;
    color: white;
    font-size: 10px;
    font-weight: bold;
}
QProgressBar::chunk {
    background: qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, stop:0 #10b981, stop:0.5 #34d399, stop:1 #6ee7b7);
    border-radius: 3px;
}
)");
}

QString item_chkbox_style() {
    return QStringLiteral(R"(
QCheckBox {
    color: #cbd5e1;
    spacing: 6px;
    background: transparent;
    padding: 1px 0px;
}
QCheckBox::indicator {
    width: 14px;
    height: 14px;
    border: 1px solid #ffffff;
    border-radius: 3px;
    background: transparent;
}
QCheckBox::indicator:checked {
    image: )") +
           asset_url(assets::TICK_SVG_ICON) + QStringLiteral(R"(;
    background: transparent;
    border: 1px solid #ffffff;
}
)");
}

QString main_title_style() { return QStringLiteral("color: #f8fafc; margin-top: 25px;"); }

QString sub_title_style() { return QStringLiteral("color: #94a3b8; font-weight: 400; margin-bottom: 8px;"); }

QString res_container_style() {
    return QStringLiteral(R"(
QFrame {
    background-color: rgba(16, 185, 129, 0.1);
    border: 1px solid rgba(16, 185, 129, 0.2);
    border-radius: 8px;
    padding: 4px;
}
)");
}

QString res_label_style() { return QStringLiteral("color: #10b981; border: none; background: transparent;"); }

QString grid_card_style() {
    return QStringLiteral(R"(
QFrame#CleaningCard {
    background-color: rgba(30, 41, 59, 0.4);
    border: 1px solid #334155;
    border-radius: 16px;
}
)");
}

QString title_label_style() { return QStringLiteral("color: #f8fafc; letter-spacing: 1.4px;"); }

QString select_all_cb_style() {
    return QStringLiteral(R"(
QCheckBox {
    color: #f1f5f9;
    padding: 6px 12px;
    background-color: #1e293b;
    border: 1px solid #475569;
    border-radius: 8px;
}
QCheckBox:hover {
    background-color: #334155;
    border: 1px solid #64748b;
}
QCheckBox::indicator {
    width: 18px;
    height: 18px;
    border-radius: 4px;
    border: 2px solid #64748b;
    background-color: #0f172a;
}
QCheckBox::indicator:checked {
    image: )") +
           asset_url(assets::TICK_SVG_ICON) + QStringLiteral(R"(;
    background-color: #3b82f6;
    border: 2px solid #3b82f6;
}
)");
}

QString details_row_style() {
    return QStringLiteral(R"(
QFrame#DetailsCard {
    background-color: rgba(30, 41, 59, 0.4);
    border: 1px solid #334155;
    border-radius: 12px;
}
QProgressBar {
    background-color: #0f172a;
    border-radius: 8px;
    text-align: center;
    color: transparent;
    border: none;
}
QProgressBar::chunk {
    border-radius: 8px;
}
)");
}

QString task_progress_style() {
    return QStringLiteral(R"(
QProgressBar::chunk {
    background-color: #38bdf8;
}
)");
}

QString total_progress_style() {
    return QStringLiteral(R"(
QProgressBar::chunk {
    background-color: #2563eb;
}
)");
}

}  // namespace quorvane::styles
