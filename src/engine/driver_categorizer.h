#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/driver.h"

namespace quorvane {

// Categories in the order they first occur, each with its records in input order.
using CategoryGroups = std::vector<std::pair<std::string, std::vector<Driver>>>;

class DriverCategorizer {
public:
    // Sets `category` and `icon` of the record and returns it.
    static Driver& assign_category(Driver& driver);
    static std::string get_category_icon(const std::string& category);
    // Categorises every record in place and groups copies of them.
    static CategoryGroups categorize_list(std::vector<Driver>& drivers);
};

}  // namespace quorvane
