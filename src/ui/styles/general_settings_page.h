#pragma once
// Sheet of the General settings tab: section cards, check boxes, language box.

#include <QString>

namespace quorvane::styles {

QString gen_setting_pg_style();

}  // namespace quorvane::styles
