#pragma once
// Sheets of the Schedule settings tab: frequency radio buttons, day check
// boxes, cards, the next-run label, and the date and time editors with the
// date editor's calendar pop-up.

#include <QString>

class QDateEdit;

namespace quorvane::styles {

QString radio_button_style();
QString checkbox_style();
QString frame_card_style();
QString card_header_style();
QString next_run_lbl_style();
// The next run's time as the label's rich text shows it: escaped, in the accent colour.
QString next_run_time_html(const QString& run_text);
// The edit sheet of the start-date and start-time editors.
QString get_edit_style();
// The tab's own sheet: every rule above but the editors', keyed on the names
// the tab gives its parts.
QString schedule_tab_style();
// Replaces the date editor's sheet with its state sheet: white text and the
// white clock while `is_active`, grey text and the grey clock otherwise.
void update_date_edit_icon(QDateEdit* date_edit, bool is_active);

}  // namespace quorvane::styles
