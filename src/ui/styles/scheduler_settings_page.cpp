/*
 * Builds the style sheet text of the Schedule settings tab, with colours filled in through
 * palette::sheet and icon addresses through asset_url. Some pieces are full rules with their own
 * selectors, others bare declarations that need a selector put around them. schedule_tab_style()
 * joins both kinds into one sheet for the tab, while the date and time editors take separate
 * sheets that both end with the same calendar rules. Only update_date_edit_icon() touches a
 * widget; the other functions just return text.
 */
#include "ui/styles/scheduler_settings_page.h"

#include <QDateEdit>

#include "base/assets.h"
#include "ui/palette.h"
#include "ui/styles/asset_url.h"
#include "ui/styles/common.h"

namespace quorvane::styles {

namespace {

// The calendar pop-up's rules: the same in the edit sheet and the state sheet.
// The arrows stay out of palette::sheet, which reads its text as Latin-1.
QString calendar_rules() {
    // Cut in three pieces so that just the two arrow glyphs go through QStringLiteral, which keeps
    // them as UTF-16. An @ name in that middle piece would stay unreplaced, so a rule with a
    // palette colour belongs in one of the outer pieces. The qt_calendar_ names are the object
    // names Qt itself gives the calendar's inner widgets.
    return palette::sheet(R"(
QCalendarWidget {
    background-color: @ribbon_bg;
    color: @white;
    border: 1px solid @settings_border;
    border-radius: 10px;
    font: 10pt "Segoe UI";
}
QCalendarWidget QWidget#qt_calendar_navigationbar {
    background-color: @white;
    border-top-left-radius: 8px;
    border-top-right-radius: 8px;
    min-height: 40px;
}
QCalendarWidget QToolButton {
    background-color: transparent;
    color: @ribbon_bg;
    font: bold 10pt "Segoe UI";
    border: none;
    border-radius: 5px;
    margin: 5px;
}
QCalendarWidget QToolButton:hover {
    background-color: @text_light;
}
)") + QStringLiteral(R"(
QCalendarWidget QToolButton#qt_calendar_prevmonth {
    qproperty-text: "❮";
}
QCalendarWidget QToolButton#qt_calendar_nextmonth {
    qproperty-text: "❯";
}
)") + palette::sheet(R"(
QCalendarWidget QToolButton#qt_calendar_monthbutton, QCalendarWidget QToolButton#qt_calendar_yearbutton {
    padding: 0px 8px;
}
QCalendarWidget QMenu {
    background-color: @white;
    color: @ribbon_bg;
    border: 1px solid @text_secondary;
    font: 10pt "Segoe UI";
}
QCalendarWidget QMenu::item:selected {
    background-color: @accent;
    color: white;
}
QCalendarWidget QSpinBox {
    background-color: white;
    color: @ribbon_bg;
    selection-background-color: @accent;
    selection-color: white;
    font: bold 10pt "Segoe UI";
}
QCalendarWidget QAbstractItemView:enabled {
    color: @text_secondary;
    selection-background-color: @accent;
    selection-color: @white;
    background-color: @ribbon_bg;
    outline: 0px;
    font-size: 10px;
    font-family: "Segoe UI";
}
QCalendarWidget QWidget#qt_calendar_calendarview {
    background-color: @ribbon_bg;
}
QCalendarWidget QHeaderView {
    background-color: @ribbon_bg;
}
QCalendarWidget QTableView {
    alternate-background-color: @table_alternate_row;
}
)");
}

}  // namespace

// Width and height in a sheet leave out the border, so the mark is 10 + 2 + 2 = 14px across, and
// the 6px radius makes it look round. The checked state is a plain white fill and needs no image.
QString radio_button_style() {
    return palette::sheet(R"(
QRadioButton {
    color: @text_secondary;
    font-size: 12px;
    font-weight: 700;
    spacing: 10px;
    background: transparent;
}
QRadioButton::indicator {
    width: 10px;
    height: 10px;
    border: 2px solid @white;
    border-radius: 6px;
    background: transparent;
}
QRadioButton::indicator:checked {
    background-color: @white;
    border: 2px solid @white;
}
QRadioButton:hover {
    color: @accent;
}
)");
}

// The tick's address is spliced into an open declaration: the first piece stops after the image
// property's colon, and the second starts with the semicolon that ends it. The disabled rule
// stands after the hover rule because both selectors weigh the same, and then the later one wins.
QString checkbox_style() {
    return palette::sheet(R"(
QCheckBox {
    color: @text_secondary;
    font-size: 12px;
    font-weight: 700;
    spacing: 10px;
    background: transparent;
}
QCheckBox::indicator {
    width: 12px;
    height: 12px;
    border: 2px solid @white;
    border-radius: 4px;
    background: transparent;
}
QCheckBox::indicator:checked {
    image: )") +
           asset_url(assets::TICK_SVG_ICON) + palette::sheet(R"(;
}
QCheckBox:hover {
    color: @accent;
}
QCheckBox:disabled {
    color: @tab_text_inactive;
}
)");
}

// The name in the selector matters: QLabel is a QFrame too, so a rule on QFrame alone would draw
// this border around the labels inside the card as well.
QString frame_card_style() {
    return palette::sheet(R"(
QFrame#CardFrame {
    background-color: @ribbon_bg;
    border-radius: 10px;
    border-top: 1px solid @tab_border;
    border-left: 1px solid @tab_border;
    border-right: 1px solid @tab_border;
    border-bottom: 3px solid @tab_underline;
}
)");
}

// Bare declarations: inside a larger sheet they need a selector and braces from the caller. The
// upper corners are 9px because the card's own are 10px with a 1px border, so the header follows
// the border's inner edge.
QString card_header_style() {
    return palette::sheet(
        "background-color: @control_bg; color: @white; font-size: 11px; font-weight: bold; padding: 8px 12px; "
        "border-top-left-radius: 9px; border-top-right-radius: 9px; border: none;");
}

QString next_run_lbl_style() {
    return palette::sheet("color: @settings_text_muted; font-weight: bold; font-size: 12px;");
}

// The piece after the clock's address is a plain literal, so an @ colour added there would not be
// replaced. The time editor's two step buttons share the right edge, one at the top and one at the
// bottom.
QString get_edit_style() {
    return palette::sheet(R"(
QDateEdit, QTimeEdit {
    background-color: @control_bg;
    color: @white;
    border: 1px solid @settings_border;
    border-radius: 6px;
    padding-left: 8px;
    font-size: 12px;
}
QDateEdit:disabled, QTimeEdit:disabled {
    background-color: @control_bg;
    color: @tab_text_inactive;
    border: 1px solid @settings_border;
}
QDateEdit::drop-down {
    subcontrol-origin: padding;
    subcontrol-position: center right;
    width: 8px;
    border-left: 1px solid @settings_border;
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

// Only the run text is escaped, not the span around it: "a < b" becomes "a &lt; b" and cannot open
// a tag. A label set to plain text would show the span's own tags.
QString next_run_time_html(const QString& run_text) {
    return QStringLiteral("<span style='color:") + palette::accent.css() + QStringLiteral("'>") +
           run_text.toHtmlEscaped() + QStringLiteral("</span>");
}

// The rules of the widgets that carry no sheet of their own, each scoped to the
// names the tab gives them, so one sheet is read and polished once for the tab.
QString schedule_tab_style() {
    // The three pieces of bare declarations get their selectors and braces here, while the card,
    // radio button and check box rules bring their own and follow unwrapped. Each brace has to
    // match, because Qt drops a sheet it cannot parse as a whole, and the tab would then lose all
    // of these rules at once.
    return palette::sheet(R"(
QWidget#SettingsContent {
    background-color: @settings_content_bg;
}
QWidget#ScheduleHeading, QWidget#ScheduleHeading * {
    background: transparent;
}
QLabel#ScheduleTitle {
    color: white;
}
QLabel#ScheduleDescription {
    color: @settings_text;
}
QLabel#ScheduleFieldLabel {
    color: @settings_text;
    font-size: 11px;
}
)") + QStringLiteral("QLabel#ScheduleCardHeader {") +
           card_header_style() + QStringLiteral("}\nQWidget#ScheduleCardContent, QWidget#ScheduleCardContent * {") +
           transparent_bg_no_border() + QStringLiteral("}\nQLabel#ScheduleNextRun {") + next_run_lbl_style() +
           QStringLiteral("}\n") + frame_card_style() + radio_button_style() + checkbox_style() + push_btn_style();
}

void update_date_edit_icon(QDateEdit* date_edit, bool is_active) {
    if (date_edit == nullptr) return;
    const QString colour = is_active ? palette::white.css() : palette::tab_text_inactive.css();
    const QString clock = asset_url(is_active ? assets::CLOCK_WHITE : assets::CLOCK_GREY);
    // %1 is the text colour and %2 the clock's address. The two-argument arg() fills both in one
    // pass, so a percent sign inside the address is not taken for a marker. It binds before the +,
    // so the calendar rules are added untouched by it.
    const QString sheet = palette::sheet(R"(
QDateEdit {
    background-color: @control_bg;
    color: %1;
    border: 1px solid @settings_border;
    border-radius: 6px;
    padding-left: 8px;
    font-size: 13px;
}
QDateEdit::drop-down {
    subcontrol-origin: padding;
    subcontrol-position: center right;
    width: 28px;
    border-left: 1px solid @settings_border;
}
QDateEdit::down-arrow {
    image: %2;
    width: 16px;
    height: 16px;
}
)")
                              .arg(colour, clock) +
                          calendar_rules();
    // The same sheet again would only re-polish the editor and its calendar.
    if (date_edit->styleSheet() != sheet) date_edit->setStyleSheet(sheet);
}

}  // namespace quorvane::styles
