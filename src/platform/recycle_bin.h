#pragma once
// Recycle bins. On the simulated machine each drive's bin is the folder
// "$Recycle.Bin" at the drive's root (see windows_folders.h).

#include <cstdint>
#include <optional>
#include <string>

namespace quorvane::platform {

// What a bin query gives: the total size of the items and their number.
struct RecycleBinInfo {
    std::int64_t size = 0;
    std::int64_t items = 0;
};

// The bins of the drive with the root `drive_root` ("C:\"), or of every drive when
// nothing is given. Nothing when the drive does not exist or there is no machine.
std::optional<RecycleBinInfo> query_recycle_bin(const std::optional<std::string>& drive_root);

// Flags of empty_recycle_bin, with their Windows values.
inline constexpr unsigned SHERB_NOCONFIRMATION = 1;
inline constexpr unsigned SHERB_NOPROGRESSUI = 2;
inline constexpr unsigned SHERB_NOSOUND = 4;

// Empties the bins of one drive, or of every drive when nothing is given. Each
// call is recorded in "recycle_bin.log" of the simulated root. True only when
// every bin concerned is empty afterwards.
bool empty_recycle_bin(const std::optional<std::string>& drive_root, unsigned flags);

}  // namespace quorvane::platform
