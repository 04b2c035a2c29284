#pragma once
// Date texts shared by the programs.

#include <string>

namespace quorvane {

// A stored or shown date as "DD Month YYYY, HH:MM AM" ("DD Month YYYY" without
// the time). Text in none of the known forms comes back unchanged.
std::string formatDateTime(const std::string& text, bool include_time = true);

// The scan-date form "DD-MM-YYYY HH:MM AM" moved on by the days to the next
// recommended scan, as "DD Month YYYY"; other text comes back unchanged.
std::string getNextDate(const std::string& text);

// "YYYY-MM-DD" turned round to "DD-MM-YYYY" (any text with exactly two hyphens
// is turned the same way). Throws std::invalid_argument otherwise; "" gives "".
std::string reverse_date(const std::string& text);

}  // namespace quorvane
