#pragma once
// Sheets of the Drivers settings tab: the tab itself and its folder fields.

#include <QString>

namespace quorvane::styles {

QString drv_setting_pg_style();
QString smll_line_edit_style();

}  // namespace quorvane::styles
