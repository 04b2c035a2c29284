#pragma once
// Sheets of the driver views: the driver row and the Update All button, the
// parts of the two driver cards, the boxes and buttons of the two success views, the activity log console, and
// the base and bar sheets of each progress view.

#include <QString>

namespace quorvane::styles {

QString driver_item_style();
QString update_all_btn_style();

// The driver cards: the dimmed cover over the main window, then the parts of
// the outdated driver's card (info_card) and of the up-to-date driver's card.
QString card_overlay_style();
QString info_card_name_style();
QString info_card_category_style();
QString info_card_header_style();
// The 1 px rules of both cards.
QString card_rule_style();
QString info_card_body_style();
// Column headings of both cards' tables.
QString card_heading_style();
QString info_card_row_style();
QString info_card_value_style();
QString info_card_latest_style();
QString info_card_status_box_style();
QString info_card_status_style();
QString uptodate_card_style();
QString uptodate_card_title_style();
QString uptodate_card_header_style();
QString uptodate_card_content_style();
QString uptodate_card_left_style();
QString check_disc_style();
QString secure_pill_style();
QString uptodate_note_style();
QString uptodate_card_right_style();
QString uptodate_card_category_style();
QString uptodate_card_name_style();
QString property_table_style();
QString property_name_style();
QString property_value_style();
QString uptodate_done_btn_style();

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
