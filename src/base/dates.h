#pragma once
// Date texts shared by the programs.

#include <chrono>
#include <string>

namespace quorvane {

// Local date of `when` rendered with a strftime pattern ("%Y-%m-%d" by default).
std::string get_currrent_date(const std::string& pattern = "%Y-%m-%d",
                              std::chrono::system_clock::time_point when = std::chrono::system_clock::now());

}  // namespace quorvane
