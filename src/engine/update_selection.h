#pragma once
// Which update entries a run sends: the one entry of a driver row for a single
// update, and for Update All the scan's entries merged by package, so that a
// package shared by several devices (related components) is fetched and
// installed once and marks every one of those devices.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/update_record.h"

namespace quorvane {

// The text member `key` of a stored driver row or scan entry; empty when it is
// missing or not text.
std::string member_text(const nlohmann::json& record, const char* key);

// The entry of a driver row among the scan's updates: the one of the row's
// device, else one without a device of its own under the row's name.
std::optional<UpdateRecord> find_update_entry(const std::vector<UpdateRecord>& updates, const std::string& device_id,
                                              const std::string& device_name);

// The entry with the package installed on its device now, as the scan found it
// in `payload` (its `drivers`), so the backup takes that package.
UpdateRecord with_installed_package(UpdateRecord entry, const nlohmann::json& payload);

// The updates merged by package id, in stored order, each with the names and
// ids of its devices; a group of several is named after its first device with
// "(+N related components)". Entries without a package id are never merged.
std::vector<UpdateRecord> merge_updates_by_package(const std::vector<UpdateRecord>& updates);

// The updates outstanding before a run, counted in packages as the run counts
// what it installed: the stored updates whose device row (of `rows`, as the
// store lists them) is not yet up to date, with every package the run sends.
int outstanding_packages(const std::vector<UpdateRecord>& stored, const std::vector<nlohmann::json>& rows,
                         const std::vector<UpdateRecord>& request);

}  // namespace quorvane
