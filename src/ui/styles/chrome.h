#pragma once
// Sheets of the window's chrome around the pages: the left column, the right
// menu panel, the status line's help strip and the busy overlay.

#include <QString>

namespace quorvane::styles {

// A left-column row, selected or not.
QString sidebar_button_style(bool selected);
// The row's picture; the Overview row's is inset by `padding_left` px.
QString sidebar_icon_style(int padding_left);
QString sidebar_icon_style();
QString sidebar_toggle_style();
// The see-through layer that keeps clicks off the column while the program is busy.
QString sidebar_overlay_style();
QString right_panel_style();
QString right_panel_separator_style();
QString help_label_style();
QString busy_overlay_style();
// The feature texts beside an intro screen's pictures.
QString prescreen_feature_style();

}  // namespace quorvane::styles
