#pragma once
// Root sheet of the Scan page: header card, summary texts, the two header
// buttons, the framed list with its section headers, scroll bar and check boxes.

#include <QString>

namespace quorvane::styles {

QString scan_page_style();

// The scanning and failure views: their ground, the heading (scanning, done,
// failed), the path line and the failure view's title and two buttons.
QString scan_view_container_style();
QString driver_scan_heading_style();
QString driver_scan_path_style();
QString scan_complete_style();
QString scan_failed_heading_style();
QString scan_failure_title_style();
QString scan_try_again_btn_style();
QString scan_overview_btn_style();

// The update step views: the item line, the two bar captions, and the task
// and total percentages of each step.
QString step_item_style();
QString step_caption_style();
QString backup_task_percent_style();
QString backup_total_percent_style();
QString download_task_percent_style();
QString download_total_percent_style();
QString install_task_percent_style();
QString install_total_percent_style();

// The run's log console: its header, and the inline style of a line of each
// level ("info", "success", "warning", "error"; any other: the plain colour).
QString console_header_style();
QString console_line_style(const QString& level);

// The result view: its title, the summary lines and the text of its restart
// notice or of its status box.
QString result_title_style();
QString result_summary_style();
QString result_reboot_text_style();
QString result_status_text_style();

}  // namespace quorvane::styles
