#pragma once
// What the Restore page reads of the backup folder and of an archive's
// metadata: plain functions, so the rules are tested without a window.

#include <QString>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "pages/check_tree.h"

namespace quorvane {

struct BackupListing {
    enum class Outcome { Listed, NoFolder, Unreadable };
    Outcome outcome = Outcome::NoFolder;
    std::vector<std::string> names;  // entry names ending in ".zip" in any case, in code-point order
    std::string error;               // why an existing folder could not be listed
};

// The archives directly in `folder`, files or not; nothing is opened.
BackupListing list_backup_archives(const std::optional<std::string>& folder);

struct BackupDetails {
    QString date;  // "%d-%m-%Y %I:%M:%S %p", or "Unknown"
    long long drivers = 0;
};

// The date and driver count of a metadata object; nothing, with `error` set, when
// the date is not of the form "%d-%m-%Y %H:%M:%S" or the count is no whole number.
std::optional<BackupDetails> backup_details(const nlohmann::ordered_json& metadata, std::string* error);

// The drivers of `driver_names` grouped by category in list order: a missing or
// non-text name is "Unknown", a missing, empty or non-text category "Other";
// entries that are no objects are passed over.
std::vector<CheckTreeGroup> restore_groups(const nlohmann::ordered_json& metadata);

}  // namespace quorvane
