#include "ui/styles/scheduler_settings_page.h"

#include <QDateEdit>

#include "base/assets.h"
#include "ui/styles/asset_url.h"

namespace quorvane::styles {

namespace {

// The calendar pop-up's rules: the same in the edit sheet and the state sheet.
QString calendar_rules() {
    return QStringLiteral(R"(
QCalendarWidget {
    background-color: #1a2033;
    color: #ffffff;
    border: 1px solid #3a3a3a;
    border-radius: 10px;
    font: 10pt "Segoe UI";
}
QCalendarWidget QWidget#qt_calendar_navigationbar {
    background-color: #ffffff;
    border-top-left-radius: 8px;
    border-top-right-radius: 8px;
    min-height: 40px;
}
QCalendarWidget QToolButton {
    background-color: transparent;
    color: #1a2033;
    font: bold 10pt "Segoe UI";
    border: none;
    border-radius: 5px;
    margin: 5px;
}
QCalendarWidget QToolButton:hover {
    background-color: #e2e8f0;
}
QCalendarWidget QToolButton#qt_calendar_prevmonth {
    qproperty-text: "❮";
}
QCalendarWidget QToolButton#qt_calendar_nextmonth {
    qproperty-text: "❯";
}
QCalendarWidget QToolButton#qt_calendar_monthbutton, QCalendarWidget QToolButton#qt_calendar_yearbutton {
    padding: 0px 8px;
}
QCalendarWidget QMenu {
    background-color: #ffffff;
    color: #1a2033;
    border: 1px solid #cbd5e1;
    font: 10pt "Segoe UI";
}
QCalendarWidget QMenu::item:selected {
    background-color: #2b7cff;
    color: white;
}
QCalendarWidget QSpinBox {
    background-color: white;
    color: #1a2033;
    selection-background-color: #2b7cff;
    selection-color: white;
    font: bold 10pt "Segoe UI";
}
QCalendarWidget QAbstractItemView:enabled {
    color: #cbd5e1;
    selection-background-color: #2b7cff;
    selection-color: #ffffff;
    background-color: #1a2033;
    outline: 0px;
    font-size: 10px;
    font-family: "Segoe UI";
}
QCalendarWidget QWidget#qt_calendar_calendarview {
    background-color: #1a2033;
}
QCalendarWidget QHeaderView {
    background-color: #1a2033;
}
QCalendarWidget QTableView {
    alternate-background-color: #1e2338;
}
)");
}

}  // namespace

QString radio_button_style() {
    return QStringLiteral(R"(
QRadioButton {
    color: #cbd5e1;
    font-size: 12px;
    font-weight: 700;
    spacing: 10px;
    background: transparent;
}
QRadioButton::indicator {
    width: 10px;
    height: 10px;
    border: 2px solid #ffffff;
    border-radius: 6px;
    background: transparent;
}
QRadioButton::indicator:checked {
    background-color: #ffffff;
    border: 2px solid #ffffff;
}
QRadioButton:hover {
    color: #2b7cff;
}
)");
}

QString checkbox_style() {
    return QStringLiteral(R"(
QCheckBox {
    color: #cbd5e1;
    font-size: 12px;
    font-weight: 700;
    spacing: 10px;
    background: transparent;
}
QCheckBox::indicator {
    width: 12px;
    height: 12px;
    border: 2px solid #ffffff;
    border-radius: 4px;
    background: transparent;
}
QCheckBox::indicator:checked {
    image: )") +
           asset_url(assets::TICK_SVG_ICON) + QStringLiteral(R"(;
}
QCheckBox:hover {
    color: #2b7cff;
}
QCheckBox:disabled {
    color: #5a6478;
}
)");
}

QString frame_card_style() {
    return QStringLiteral(R"(
QFrame#CardFrame {
    background-color: #1a2033;
    border-radius: 10px;
    border-top: 1px solid #2d354d;
    border-left: 1px solid #2d354d;
    border-right: 1px solid #2d354d;
    border-bottom: 3px solid #0d111a;
}
)");
}

QString card_header_style() {
    return QStringLiteral(
        "background-color: #252b3d; color: #ffffff; font-size: 11px; font-weight: bold; padding: 8px 12px; "
        "border-top-left-radius: 9px; border-top-right-radius: 9px; border: none;");
}

QString next_run_lbl_style() { return QStringLiteral("color: #aab4c8; font-weight: bold; font-size: 12px;"); }

QString get_edit_style() {
    return QStringLiteral(R"(
QDateEdit, QTimeEdit {
    background-color: #252b3d;
    color: #ffffff;
    border: 1px solid #3a3a3a;
    border-radius: 6px;
    padding-left: 8px;
    font-size: 12px;
}
QDateEdit:disabled, QTimeEdit:disabled {
    background-color: #252b3d;
    color: #5a6478;
    border: 1px solid #3a3a3a;
}
QDateEdit::drop-down {
    subcontrol-origin: padding;
    subcontrol-position: center right;
    width: 8px;
    border-left: 1px solid #3a3a3a;
    border-radius: 0px;
}
QDateEdit::down-arrow {
    image: )") +
           asset_url(assets::CLOCK_WHITE) + QStringLiteral(R"(;
    width: 6px;
    height: 6px;
}
QTimeEdit::up-button {
    subcontrol-origin: padding;
    subcontrol-position: top right;
    width: 24px;
}
QTimeEdit::down-button {
    subcontrol-origin: padding;
    subcontrol-position: bottom right;
    width: 24px;
}
)") + calendar_rules();
}

void update_date_edit_icon(QDateEdit* date_edit, bool is_active) {
    if (date_edit == nullptr) return;
    const QString colour = is_active ? QStringLiteral("#ffffff") : QStringLiteral("#5a6478");
    const QString clock = asset_url(is_active ? assets::CLOCK_WHITE : assets::CLOCK_GREY);
    date_edit->setStyleSheet(QStringLiteral(R"(
QDateEdit {
    background-color: #252b3d;
    color: %1;
    border: 1px solid #3a3a3a;
    border-radius: 6px;
    padding-left: 8px;
    font-size: 13px;
}
QDateEdit::drop-down {
    subcontrol-origin: padding;
    subcontrol-position: center right;
    width: 28px;
    border-left: 1px solid #3a3a3a;
}
QDateEdit::down-arrow {
    image: %2;
    width: 16px;
    height: 16px;
}
)")
                                 .arg(colour, clock) +
                             calendar_rules());
}

}  // namespace quorvane::styles
