#pragma once
// Sheets of the Restore Point settings tab: the table, its frame, and the
// Restore and Remove buttons in their normal and dim forms.

#include <QString>

namespace quorvane::styles {

QString table_container_style();
QString table_style();
// The frame's sheet, which also styles the table inside it: the frame rule,
// then `table_style` with the alternate rows in a dark tone.
QString restore_table_frame_style();
QString restore_btn_style();
QString remove_btn_style();
QString disabled_restore_btn_style();
QString disabled_remove_btn_style();

}  // namespace quorvane::styles
