#pragma once
// Sheets of the Drivers settings tab (the tab itself and its folder fields) and
// of the Ignore list tab.

#include <QString>

namespace quorvane::styles {

QString drv_setting_pg_style();
QString smll_line_edit_style();
// The Drivers tab's own sheet, set before its children exist: the shared text
// rules, the folder fields' rules and the tab sheet, in that order.
QString drv_setting_tab_style();

// The Ignore list tab: its title and description, the table's frame, the
// table and the Remove button, each on its own widget.
QString ignore_title_style();
QString ignore_description_style();
QString ignore_table_frame_style();
QString ignore_table_style();
QString ignore_remove_btn_style();

}  // namespace quorvane::styles
