#pragma once
// Sheets of the cleaner page's results view: page, title block, result frame,
// category card with its check boxes, details card and its two bars.

#include <QString>

#include "ui/palette.h"

namespace quorvane::styles {

QString cleaner_pg_style();
QString item_chkbox_style();
QString main_title_style();
QString sub_title_style();
QString res_container_style();
QString res_label_style();
QString grid_card_style();
QString title_label_style();
QString select_all_cb_style();
QString details_row_style();
QString task_progress_style();
QString total_progress_style();
// The scanning view's heading and the path under it.
QString scan_heading_style();
QString scan_path_style();
QString selected_count_style();
// A details bar's caption and its percentage in the bar's colour.
QString bar_caption_style();
QString bar_percent_style(palette::Colour colour);

}  // namespace quorvane::styles
