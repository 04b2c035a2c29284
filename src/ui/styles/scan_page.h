#pragma once
// Root sheet of the Scan page: header card, summary texts, the two header
// buttons, the framed list with its section headers, scroll bar and check boxes.

#include <QString>

namespace quorvane::styles {

QString scan_page_style();

}  // namespace quorvane::styles
