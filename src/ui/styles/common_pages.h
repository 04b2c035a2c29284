#pragma once
// Root sheets of the pages and of the intro screens.

#include <QString>

namespace quorvane::styles {

QString overview_pg_style();
QString backup_pg_style();
QString restore_pg_style();
QString settings_pg_style();
QString prescreen_pg_style();

}  // namespace quorvane::styles
