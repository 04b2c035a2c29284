#pragma once
// One update entry of the backend's update check answer, as the engine carries
// it from the request through downloads, installs and the restart check. It is
// checked once where it enters; below that nothing reads it by key.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/driver.h"

namespace quorvane {

struct UpdateRecord {
    OptText device_id;  // the device instance id the package is for
    OptText driver_id;  // the backend's package id
    OptText device_name;
    OptText inf_name;
    OptText category;
    OptText download_url;
    OptText file_name;
    OptText sha256;
    // Outer empty: not sent; inner empty: sent as null, which is still a value
    // the installer has to refuse out loud.
    std::optional<OptText> silent_install_cmd;
    OptText current_version;
    OptText latest_version;
    OptText release_date;
    OptText fail_reason;  // set by the install queue on a failed install
    std::optional<bool> reboot_required;
    std::optional<bool> is_whql;  // the package is signed by the system's hardware lab
    // Added by Update All on entries merged over several devices, in stored order;
    // an entry merged without a name or id gives a null there.
    std::optional<std::vector<OptText>> affected_devices;
    std::optional<std::vector<OptText>> affected_device_ids;
    // Every member not named above, and known members sent as null, exactly as
    // received, so that writing the record back loses nothing.
    nlohmann::json other = nlohmann::json::object();

    // `device_id`, else `driver_id` when that is missing or empty; empty when neither is set.
    std::string target_id() const;
    std::string name_or(const std::string& fallback) const { return device_name.value_or(fallback); }
    bool needs_reboot() const { return reboot_required.value_or(false); }

    // The entry as it was received, with the engine's own changes.
    nlohmann::json to_json() const;

    bool operator==(const UpdateRecord&) const = default;
};

// The record, or why the value cannot be one (`refused` then names the member).
struct UpdateRecordParse {
    std::optional<UpdateRecord> record;
    std::string refused;
};

UpdateRecordParse parse_update_record(const nlohmann::json& value);

// Every entry of an update list; std::invalid_argument names the first entry refused.
std::vector<UpdateRecord> parse_update_records(const nlohmann::json& list);

// The backend's answer to a driver scan's update check, checked as it arrives.
struct ScanResult {
    std::string status;  // the answer's status text, empty when it sent none
    std::vector<UpdateRecord> updates;

    bool operator==(const ScanResult&) const = default;
};

// A package the run could not install; "N/A" names the error that stopped the run.
struct FailedUpdate {
    std::string device_name;
    std::string reason;

    bool operator==(const FailedUpdate&) const = default;
};

// What one update run did, as the page shows it and system_update_logs keeps it.
struct UpdateSummary {
    static constexpr const char* STOPPED_DEVICE = "N/A";

    int total = 0;  // entries in the request
    int downloaded = 0;
    int download_failed = 0;
    int installed = 0;
    int install_failed = 0;
    // Absent when no package downloaded.
    std::optional<std::vector<FailedUpdate>> failed_details;

    // A run an error stopped: nothing counted but the request, the error as its one failure.
    static UpdateSummary stopped(int total, const std::string& reason);
    // The error of a stopped run; nothing for a run that went to its end.
    std::optional<std::string> stop_reason() const;
    // The members in their stored order.
    nlohmann::ordered_json to_json() const;

    bool operator==(const UpdateSummary&) const = default;
};

}  // namespace quorvane
