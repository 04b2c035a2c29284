#include "engine/driver_scan_service.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "core/database/json_text.h"
#include "engine/driver_scan_pipeline.h"
#include "base/text.h"

namespace quorvane {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Kind names for the payload-shape errors ("dict", "list", "str", ...).
template <typename J>
std::string kind_of(const J& value) {
    if (value.is_object()) return "dict";
    if (value.is_array()) return "list";
    if (value.is_string()) return "str";
    if (value.is_null()) return "NoneType";
    if (value.is_boolean()) return "bool";
    if (value.is_number_float()) return "float";
    return "int";
}

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

DriverScanService::DriverScanService(ScanOperations operations, ScanReports reports, OptText target_category)
    : ops_(std::move(operations)), reports_(std::move(reports)), target_category_(std::move(target_category)) {}

void DriverScanService::status(const std::string& heading, const std::string& detail, int percent) {
    if (reports_.status_changed) reports_.status_changed(heading, detail, percent);
}

bool DriverScanService::stopping() const { return ops_.stop_requested && ops_.stop_requested(); }

void DriverScanService::run() {
    header_text_ = target_category_ ? "Scanning " + *target_category_ + " Drivers..." : "Scanning...";
    try {
        execute();
    } catch (const std::exception& e) {
        fail(e);
    } catch (...) {
        fail(std::runtime_error("unknown error"));
    }
    try {
        if (ops_.close_connection) ops_.close_connection();
    } catch (...) {
    }
    if (reports_.finished) reports_.finished();
}

void DriverScanService::execute() {
    const ordered_json payload = _run_step<ordered_json>("Step 1: Hardware scan (DriverScanPipeline.run)", [&] {
        return _smooth_call<ordered_json>([&] { return ops_.run_pipeline(target_category_); }, 15, 35, header_text_,
                                          "Identifying hardware drivers...", 0.2, _STEP1_DURATION_ESTIMATE);
    });

    // A stopped scan stores nothing and reports no outcome; `finished` still ends it.
    if (stopping()) return;
    std::string payload_text;
    const ordered_json sorted = _run_step<ordered_json>("Step 2: Sorting/serializing drivers", [&] {
        status(header_text_, "Analyzing local driver versions...", 35);
        if (!payload.is_object() || !payload.contains("drivers"))
            throw std::runtime_error("Expected pipeline.run() to return a dict with a 'drivers' key, got " +
                                     kind_of(payload));
        ordered_json copy = payload;
        if (copy["drivers"].is_null()) copy["drivers"] = ordered_json::array();
        if (!copy["drivers"].is_array())
            throw std::runtime_error("Expected 'drivers' to be a list, got " + kind_of(copy["drivers"]));
        sort_payload_drivers(copy);
        payload_text = copy.dump(4, ' ', true, ordered_json::error_handler_t::replace);
        return copy;
    });

    // Slept in short slices, so that a stop does not wait for the whole pause.
    const auto pause_end = std::chrono::steady_clock::now() +
                           std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                               std::chrono::duration<double>(pause_after_sort_));
    while (std::chrono::steady_clock::now() < pause_end && !stopping()) {
        const std::chrono::steady_clock::duration left = pause_end - std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(20)));
    }
    if (stopping()) return;

    const UpdateCheckAnswer answer = _run_step<UpdateCheckAnswer>("Step 3: Update-check API call", [&] {
        return _smooth_call<UpdateCheckAnswer>([&] { return ops_.check_updates(sorted); }, 60, 85, header_text_,
                                               "Connecting to driver database...", 0.2, _STEP3_DURATION_ESTIMATE);
    });

    if (!answer.ok) {
        std::string error;
        if (answer.body.is_object() && answer.body.contains("error") && !answer.body["error"].is_null()) {
            const auto& e = answer.body["error"];
            error = e.is_string() ? e.get<std::string>() : e.dump();
        }
        const std::string text = lower(error);
        if (contains(text, "rate limit") || contains(text, "too many requests")) {
            status("Halted", "Rate limit exceeded. Please try again later.", 60);
            if (reports_.show_error)
                reports_.show_error("Rate Limit Exceeded",
                                    "You have made too many requests in a short period. Please wait a bit and try "
                                    "scanning again.");
            return;
        }
        std::optional<std::string> user_message;
        if (contains(text, "not reachable"))
            user_message = "Couldn't reach the driver database. Please check your internet connection and try again.";
        else if (contains(text, "timed out"))
            user_message = "The server took too long to respond. Please try again.";
        throw ScanApiError("[Step 3: Update-check API call] " + (error.empty() ? std::string("unknown error") : error),
                           user_message);
    }

    std::string status_text;
    std::string updates_text;
    ScanResult result;
    _run_step<bool>("Step 4: Parsing API response", [&] {
        if (!answer.body.is_object())
            throw std::runtime_error("Expected the update-check response to be a dict, got " + kind_of(answer.body));
        const auto updates = answer.body.find("updates");
        updates_text = updates == answer.body.end() ? std::string("[]") : to_json_text(*updates);
        // Checked here, before anything is stored: the page and the update run take them as they are.
        if (updates != answer.body.end()) result.updates = parse_update_records(*updates);
        const auto st = answer.body.find("status");
        if (st != answer.body.end() && !st->is_null())
            status_text = st->is_string() ? st->get<std::string>() : st->dump();
        result.status = status_text;
        return true;
    });

    if (stopping()) return;
    _run_step<std::int64_t>("Step 5: Saving scan to database", [&] {
        return _smooth_call<std::int64_t>([&] { return ops_.insert_scan(payload_text, status_text, updates_text); }, 85,
                                          100, header_text_, "Comparing versions and compatibility...", 0.2,
                                          _STEP5_DURATION_ESTIMATE);
    });

    if (reports_.scan_result) reports_.scan_result(result);
    status("Finalizing...", "Preparing your report...", 100);
}

void DriverScanService::fail(const std::exception& error) {
    std::string kind = error_kind(error);
    const auto* step = dynamic_cast<const ScanStepError*>(&error);
    if (step) kind = step->cause_kind;
    const auto* api = dynamic_cast<const ScanApiError*>(&error);
    const std::string message = error.what();
    const std::string trace = "  in DriverScanWorker.run" +
                              std::string(step ? ", " + message.substr(0, message.find(']') + 1) : "") + ": " + kind;

    spdlog::error("Driver scan failed: {}\n{}", message, trace);
    ops_.log_system_event(message + "\n" + trace, api ? "WARNING" : "ERROR",
                          "DriverScanWorker.run -> error_type=" + kind);
    const std::string user_message = api && api->user_message && !api->user_message->empty() ? *api->user_message
                                                                                             : GENERIC_SCAN_ERROR_MSG;
    if (reports_.error) reports_.error();
    if (reports_.show_error) reports_.show_error("Driver Scan Error", user_message);
}

}  // namespace quorvane
