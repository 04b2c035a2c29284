#pragma once
// Date texts shared by the programs.

#include <chrono>
#include <string>

namespace quorvane {

// Local date of `when` rendered with a strftime pattern ("%Y-%m-%d" by default).
std::string get_currrent_date(const std::string& pattern = "%Y-%m-%d",
                              std::chrono::system_clock::time_point when = std::chrono::system_clock::now());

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
