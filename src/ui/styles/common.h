#pragma once
// Small sheets shared by the chrome, the dialogs and several pages.

#include <QString>

namespace quorvane::styles {

QString push_btn_style();
// Bare declaration with the caller's colour text, unchecked.
QString colored_bg(const QString& color);
QString transparent_bg();
QString no_border();
QString transparent_bg_no_border();
// The slim dark vertical scroll bar of the program's lists: a 6 px groove and
// handle with no arrow buttons.
QString slim_vertical_scroll_bar();
QString ask_btn_style();
// White label text at `alpha` (0 to 255).
QString busy_ovrlay_lbl_style(int alpha);
QString modal_close_btn_style();
QString drv_modal_upd_btn_style();
QString drv_modal_compare_card_style();
QString drv_modal_card_style();

}  // namespace quorvane::styles
