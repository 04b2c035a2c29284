#pragma once
// Root sheets of the pages and of the intro screens.

#include <QString>

#include "ui/palette.h"

namespace quorvane::styles {

QString overview_pg_style();
QString backup_pg_style();
QString restore_pg_style();
QString settings_pg_style();
QString prescreen_pg_style();

// The Restore page's progress and result views: captions, the heading, a bar's
// percentage in the bar's colour, and the result's title, count and notes.
QString restore_caption_style();
QString restore_heading_style();
QString restore_percent_style(palette::Colour colour);
QString restore_done_title_style();
QString restore_done_count_style();
QString restore_failed_note_style();
QString restore_restart_note_style();
QString restore_done_note_style();
// The line that names the chosen backup.
QString restore_detail_style();

}  // namespace quorvane::styles
