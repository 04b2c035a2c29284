#pragma once
// Sheets of the driver views: the driver row and the Update All button, the
// boxes and buttons of the two success views, the activity log console, and
// the base and bar sheets of each progress view.

#include <QString>

namespace quorvane::styles {

QString driver_item_style();
QString update_all_btn_style();

QString reboot_box_style();
QString status_box_style();
QString restart_btn_style();
QString install_finish_btn_style();
QString finish_btn_style();
QString console_win_style();

// Each progress view: a base sheet for the view, then its current-item bar
// (cb) and total bar (tb) sheets.
QString backup_view_style();
QString backup_view_cb_style();
QString backup_view_tb_style();
QString download_view_style();
QString download_view_cb_style();
QString download_view_tb_style();
QString install_view_style();
QString install_view_cb_style();
QString install_view_tb_style();
QString restore_progress_view_style();
QString restore_view_cb_style();
QString restore_view_tb_style();

}  // namespace quorvane::styles
