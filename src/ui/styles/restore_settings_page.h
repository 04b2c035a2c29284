#pragma once
// Sheets of the Restore Point settings tab: the table, its frame, and the
// Restore and Remove buttons in their normal and dim forms.

#include <QString>

namespace quorvane::styles {

QString table_container_style();
QString table_style();
// The table's own sheet: `table_style` with the alternate rows in a dark tone.
QString restore_table_style();
QString restore_btn_style();
QString remove_btn_style();
QString disabled_restore_btn_style();
QString disabled_remove_btn_style();

}  // namespace quorvane::styles
