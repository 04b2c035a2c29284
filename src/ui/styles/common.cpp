#include "ui/styles/common.h"

namespace quorvane::styles {

QString push_btn_style() {
    return QStringLiteral(R"(
QPushButton {
    background-color: #2b7cff;
    color: white;
    border-radius: 6px;
    padding: 6px 14px;
}
QPushButton:hover {
    background-color: #1f5fd6;
}
QPushButton:disabled {
    background-color: #1a4b9c;
    color: #a0aec0;
    border-radius: 6px;
    border: none;
}
)");
}

QString colored_bg(const QString& color) { return QStringLiteral("background: ") + color + QStringLiteral(";"); }

QString transparent_bg() { return QStringLiteral("background: transparent;"); }

QString no_border() { return QStringLiteral("border: none;"); }

QString slim_vertical_scroll_bar() {
    return QStringLiteral(R"(
QScrollBar:vertical {
    border: none;
    background: #0f172a;
    width: 6px;
    margin: 4px 0px 4px 0px;
    border-radius: 3px;
}
QScrollBar::handle:vertical {
    background: #1e293b;
    min-height: 30px;
    border-radius: 3px;
}
QScrollBar::handle:vertical:hover {
    background: #334155;
}
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical {
    height: 0px;
}
)");
}

QString transparent_bg_no_border() { return QStringLiteral("background: transparent; border: none;"); }

QString ask_btn_style() {
    return QStringLiteral(R"(
QPushButton {
    color: #38bdf8;
    font-size: 11px;
    font-weight: 600;
    text-decoration: underline;
    background: transparent;
    border: none;
    padding: 2px 0px;
    min-width: 70px;
}
QPushButton:hover {
    color: #7dd3fc;
}
)");
}

QString busy_ovrlay_lbl_style(int alpha) {
    return QStringLiteral(R"(
QLabel {
    background: transparent;
    color: rgba(255, 255, 255, %1);
    font-size: 18px;
    font-weight: bold;
}
)")
        .arg(alpha);
}

QString modal_close_btn_style() {
    return QStringLiteral(R"(
QPushButton#closeBtn {
    background: transparent;
    border-radius: 5px;
    color: white;
    font-size: 11px;
    font-weight: bold;
}
QPushButton#closeBtn:hover {
    background-color: #e81123;
}
)");
}

QString drv_modal_upd_btn_style() {
    return QStringLiteral(R"(
QPushButton {
    background: transparent;
    border: 2px solid #2563eb;
    color: #2563eb;
    font-weight: 700;
    border-radius: 8px;
}
QPushButton:hover {
    background-color: rgba(37, 99, 235, 0.1);
}
)");
}

QString drv_modal_compare_card_style() {
    return QStringLiteral(R"(
QFrame#ComparisonCard {
    background-color: #0f1624;
    border: 1px solid #1d293b;
    border-radius: 8px;
}
QLabel {
    border: none;
    color: #ffffff;
}
)");
}

QString drv_modal_card_style() {
    return QStringLiteral(R"(
QWidget#MainCard {
    background-color: #0f1624;
    border: 1px solid #1d293b;
    border-radius: 10px;
}
QLabel {
    background: transparent;
    color: #ffffff;
}
)");
}

}  // namespace quorvane::styles
