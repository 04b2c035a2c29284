#pragma once
// Local time on this machine: its time-zone rules belong to the operating system.

#include <chrono>
#include <ctime>
#include <optional>
#include <string>

namespace quorvane {

// Local date of `when` rendered with a strftime pattern ("%Y-%m-%d" by default).
std::string get_currrent_date(const std::string& pattern = "%Y-%m-%d",
                              std::chrono::system_clock::time_point when = std::chrono::system_clock::now());

namespace platform {

// The moment `when` in local time; nullopt when the machine cannot show it.
std::optional<std::tm> local_time_of(std::time_t when);

// A broken-down UTC time as the same moment in local time; nullopt when it
// names no moment the machine can show.
std::optional<std::tm> local_from_utc(std::tm utc);

}  // namespace platform
}  // namespace quorvane
