#pragma once
// Sheets of the program's dialogs: the message box, the small notice
// questions, the program-update dialogs' frame and the crash reporter.

#include <QString>

namespace quorvane::styles {

// The message box in its success (blue) or error (red) accent.
QString message_box_frame_style(bool success);
// The 2-px rule under the box's title.
QString message_box_rule_style(bool success);
QString message_box_title_style();
QString message_box_text_style();
// The area a long message scrolls in.
QString message_box_scroll_style();
QString message_box_cancel_style();
QString message_box_ok_style();

QString notice_dialog_style();

// The frame of the program-update dialogs, whose object name is `object_name`.
QString update_dialog_frame_style(const QString& object_name);

// The crash reporter's window and the rule under its heading.
QString crash_reporter_style();
QString crash_reporter_rule_style();

}  // namespace quorvane::styles
