#pragma once
// The driver rows of one scan: the backend's updates joined with the scanned
// drivers by device id, one row per scanned driver, ready for the store.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/update_record.h"

namespace quorvane {

struct CombinedDriverRows {
    std::vector<nlohmann::json> rows;
    // One text per outdated row whose release date could not be read; that
    // row's update date is left empty.
    std::vector<std::string> date_warnings;
};

// `updates`: the update records of the backend's answer; `driver_list`: the
// drivers of the stored scan payload. Rows keep the scanned order; of two
// scanned drivers with the very same device id only one row is kept, the
// outdated one when there is one.
CombinedDriverRows combine_driver_rows(const std::vector<UpdateRecord>& updates, const nlohmann::json& driver_list);

}  // namespace quorvane
