#include "ui/styles/dialogs.h"

#include "ui/palette.h"
#include "ui/styles/common.h"

namespace quorvane::styles {

namespace {

palette::Colour message_box_accent(bool success) { return success ? palette::accent : palette::close_red; }

}  // namespace

QString message_box_frame_style(bool success) {
    return palette::sheet(R"(
QFrame#DialogFrame {
    background-color: @ribbon_bg;
    border: 2px solid %1;
    border-radius: 10px;
}
QPushButton {
    background-color: %1;
    color: white;
    border-radius: 6px;
    padding: 6px 14px;
}
QPushButton:hover {
    background-color: %2;
}
)")
        .arg(message_box_accent(success).css(), (success ? palette::accent_hover : palette::close_red_hover).css());
}

QString message_box_rule_style(bool success) {
    return QStringLiteral("background: %1; border: none;").arg(message_box_accent(success).css());
}

QString message_box_title_style() { return QStringLiteral("color: white;"); }

QString message_box_text_style() { return palette::sheet("color: @settings_text;"); }

QString message_box_scroll_style() {
    // Scoped to the area: a bare declaration would also reach its scroll
    // bar, which the style then draws as hollow boxes.
    return QStringLiteral("QScrollArea { ") + no_border() + QStringLiteral(" }") + slim_vertical_scroll_bar();
}

QString message_box_cancel_style() {
    return palette::sheet("background: transparent; border: 1px solid @settings_border; color: @settings_text_muted;");
}

QString message_box_ok_style() { return palette::sheet("color: @settings_text; font-weight: bold; font-size: 15px;"); }

QString notice_dialog_style() {
    return palette::sheet(R"(
QDialog { background: transparent; }
QFrame#container { background-color: @dialog_bg; border: 1px solid @dialog_border; border-radius: 8px; }
QFrame#titleBar { background-color: @dialog_bg; border-top-left-radius: 8px; border-top-right-radius: 8px; }
QLabel#windowTitle { color: @card_text; font-size: 14px; font-weight: 600; }
QPushButton#iconBtn { background: transparent; border-radius: 5px; color: white; font-size: 11px; font-weight: bold; }
QPushButton#iconBtn:hover { background-color: @close_red; }
QFrame#separator { background-color: @card_separator; }
QFrame#content { background-color: @card_body_bg; }
QFrame#iconPanel { background-color: @notice_icon_panel; border: none; }
QLabel#heading { color: @notice_heading; font-size: 18px; font-weight: 500; }
QLabel#message { color: @card_caption; font-size: 13px; }
QFrame#buttonArea { background-color: @dialog_bg; border-bottom-left-radius: 8px; border-bottom-right-radius: 8px; }
QPushButton#declineButton { background-color: @alert_orange; border: none; border-radius: 6px; color: white;
    font-size: 12px; font-weight: 600; }
QPushButton#declineButton:hover { background-color: @alert_orange_hover; }
QPushButton#declineButton:pressed { background-color: @alert_orange_pressed; }
QPushButton#acceptButton { background-color: @notice_accept; border: none; border-radius: 6px; color: white;
    font-size: 12px; font-weight: 600; }
QPushButton#acceptButton:hover { background-color: @notice_accept_hover; }
QPushButton#acceptButton:pressed { background-color: @notice_accept_pressed; }
)");
}

QString update_dialog_frame_style(const QString& object_name) {
    return palette::sheet(R"(
#%1 { background-color: @update_dialog_bg; border: 1px solid @dialog_border_light; border-radius: 8px; }
#TitleBar { background: transparent; border-bottom: 1px solid @dialog_secondary_button; }
#TitleLabel { color: @text_primary; background: transparent; }
#CloseButton { background: transparent; color: @text_muted; border: none; border-radius: 4px; font-size: 12px; padding: 0px; }
#CloseButton:hover { background-color: @close_red; color: white; }
QLabel { color: @text_primary; background: transparent; font-size: 13px; }
QPushButton { background-color: @accent; color: white; border: none; border-radius: 6px;
              padding: 6px 14px; font-size: 12px; }
QPushButton:hover { background-color: @accent_hover; }
QPushButton:disabled { background-color: @dialog_secondary_button; color: @dialog_text_disabled; }
QPushButton#SecondaryBtn { background-color: @dialog_secondary_button; }
QPushButton#SecondaryBtn:hover { background-color: @dialog_secondary_hover; }
QPlainTextEdit { background-color: @dialog_field_bg; color: @text_primary; border: 1px solid @dialog_border_light; border-radius: 6px;
                 font-size: 12px; }
QProgressBar { background-color: @dialog_field_bg; border: 1px solid @dialog_border_light; border-radius: 6px; text-align: center;
               color: white; font-size: 11px; }
QProgressBar::chunk { background-color: @accent; border-radius: 5px; }
)")
        .arg(object_name);
}

QString crash_reporter_style() {
    return palette::sheet(R"(
* { background-color: @crash_bg; color: @crash_text; font-family: "Segoe UI", "Inter", Arial, sans-serif; font-size: 12px; }
#MainStatus { font-size: 16px; font-weight: bold; color: @crash_heading; }
#ErrorBanner { background-color: @crash_bg; }
#RedAccent { background-color: @crash_banner_accent; border: none; border-radius: 2px; min-height: 44px; }
#ErrorTitle { font-size: 14px; font-weight: 600; color: @crash_title; }
#ErrorBody { font-size: 12px; color: @crash_body; }
#TelemetrySection { background-color: @crash_section_bg; }
#StatusMain { font-size: 12px; font-weight: 600; color: @crash_status; background: transparent; }
#StatusSub { font-size: 11px; color: @crash_subtle; background: transparent; }
QProgressBar { border: 1px solid @crash_border; border-radius: 4px; text-align: center; background-color: @crash_progress_bg;
               height: 20px; font-size: 11px; font-weight: bold; }
QProgressBar::chunk { background-color: @crash_progress; border-radius: 3px; }
#Divider { background-color: @crash_divider; max-height: 1px; border: none; }
#CloseBtn { background-color: @crash_close; color: white; border: none; border-radius: 4px; padding: 10px 20px;
            font-weight: bold; font-size: 13px; }
#CloseBtn:hover { background-color: @crash_close_hover; }
#CloseBtn:pressed { background-color: @crash_close_pressed; }
#CancelBtn { background: transparent; color: @crash_subtle; border: none; padding: 7px 14px; font-size: 12px; }
#CancelBtn:hover { color: @crash_body; }
#CancelBtn:disabled { color: @crash_disabled; }
)");
}

QString crash_reporter_rule_style() {
    // Without a border of its own the frame draws its line in the text colour.
    return palette::sheet("background-color: @crash_border; max-height: 1px; border: none;");
}

}  // namespace quorvane::styles
