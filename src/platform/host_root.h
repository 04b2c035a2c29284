#pragma once
// Where the stand-ins find the machine they describe. Tests point these at a
// folder of their own to inject a machine.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"

namespace quorvane::platform {

// Root of the host's /proc, /sys and /etc: QRVN_HOST_ROOT, else "/".
std::filesystem::path host_root();
// An absolute host path such as "/proc/meminfo" placed under host_root().
std::filesystem::path host_path(std::string_view absolute);
// The text of a small host file (at most 1 MiB), or nothing when it is missing,
// unreadable or not a regular file.
std::optional<std::string> read_host_file(std::string_view absolute);
// The same text without white space at its ends; empty when there is none.
std::string read_host_text(std::string_view absolute);

// The "key : value" lines of /proc/cpuinfo text, one map per processor block, in order.
using CpuInfoBlock = std::map<std::string, std::string>;
std::vector<CpuInfoBlock> cpuinfo_blocks(const std::string& text);

// The simulated Windows root (QRVN_SIM_ROOT); nothing when it is unset, empty or relative.
std::optional<std::filesystem::path> simulated_root();

}  // namespace quorvane::platform
