#pragma once
// One driver scan from start to end, without Qt: the pipeline, the update
// check, the stored scan row, paced progress reports and the three outcomes
// (stored, halted by the rate limit, failed). DriverScanWorker runs it.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/database/store_event_logger.h"
#include "engine/driver.h"
#include "engine/scan_errors.h"
#include "engine/update_record.h"

namespace quorvane {

struct UpdateCheckAnswer {
    bool ok = false;
    nlohmann::json body;  // the response, or {"error": text}
};

// What a scan needs of the rest of the program.
struct ScanOperations {
    std::function<nlohmann::ordered_json(const OptText& target_category)> run_pipeline;
    std::function<UpdateCheckAnswer(const nlohmann::ordered_json& payload)> check_updates;
    std::function<std::int64_t(const std::string& payload, const std::string& status, const std::string& response)>
        insert_scan;
    StoreEventLogger log_system_event;
    // Closes the calling thread's store connection.
    std::function<void()> close_connection;
    // True once the scan should end at its next step (its owner is going).
    std::function<bool()> stop_requested;
};

// How a scan reports; every call comes from the thread that runs the scan.
struct ScanReports {
    std::function<void(const std::string& heading, const std::string& detail, int percent)> status_changed;
    std::function<void(const ScanResult& result)> scan_result;
    std::function<void()> error;
    std::function<void(const std::string& title, const std::string& message)> show_error;
    std::function<void()> finished;
};

class DriverScanService {
public:
    static constexpr double _STEP1_DURATION_ESTIMATE = 20.0;
    static constexpr double _STEP3_DURATION_ESTIMATE = 12.0;
    static constexpr double _STEP5_DURATION_ESTIMATE = 2.0;
    static constexpr double PAUSE_AFTER_SORT = 1.0;

    DriverScanService(ScanOperations operations, ScanReports reports, OptText target_category = std::nullopt);

    // Runs once; reports only through the callbacks, `finished` last. Never throws.
    void run();

    const std::string& header_text() const { return header_text_; }
    void set_pause_after_sort(double seconds) { pause_after_sort_ = seconds; }

    // Runs `fn` on a background thread (which closes its own store connection
    // at its end) while reporting a percentage that climbs from `start_pct`
    // towards `end_pct` over about `duration_estimate` seconds.
    template <typename T>
    T _smooth_call(const std::function<T()>& fn, int start_pct, int end_pct, const std::string& heading,
                   const std::string& path_text, double tick_seconds = 0.2, double duration_estimate = 12.0);

    // Runs `fn`; an error becomes a ScanStepError "[<step>] <kind>: <message>".
    template <typename T>
    static T _run_step(const std::string& step_name, const std::function<T()>& fn);

private:
    void execute();
    void fail(const std::exception& error);
    void status(const std::string& heading, const std::string& detail, int percent);
    bool stopping() const;

    ScanOperations ops_;
    ScanReports reports_;
    OptText target_category_;
    std::string header_text_ = "Scanning...";
    double pause_after_sort_ = PAUSE_AFTER_SORT;
};

template <typename T>
T DriverScanService::_smooth_call(const std::function<T()>& fn, int start_pct, int end_pct, const std::string& heading,
                                  const std::string& path_text, double tick_seconds, double duration_estimate) {
    std::optional<T> result;
    std::exception_ptr failure;
    std::mutex mutex;
    std::condition_variable done_cv;
    bool done = false;
    std::thread worker([&] {
        try {
            result.emplace(fn());
        } catch (...) {
            failure = std::current_exception();
        }
        try {
            if (ops_.close_connection) ops_.close_connection();
        } catch (...) {
        }
        std::lock_guard lock(mutex);
        done = true;
        done_cv.notify_all();
    });

    const double span = end_pct - start_pct;
    const double cap = end_pct - 1;
    const int steps = std::max(1, static_cast<int>(duration_estimate / tick_seconds));
    const double increment = span / steps;
    double current = start_pct;
    const auto tick = std::chrono::duration<double>(tick_seconds);
    std::unique_lock lock(mutex);
    while (!done) {
        lock.unlock();
        status(heading, path_text, static_cast<int>(current));
        if (current < cap) current += increment;
        lock.lock();
        done_cv.wait_for(lock, tick, [&] { return done; });
    }
    lock.unlock();
    worker.join();
    if (failure) std::rethrow_exception(failure);
    return std::move(*result);
}

template <typename T>
T DriverScanService::_run_step(const std::string& step_name, const std::function<T()>& fn) {
    try {
        return fn();
    } catch (const std::exception& e) {
        const std::string kind = error_kind(e);
        throw ScanStepError("[" + step_name + "] " + kind + ": " + e.what(), std::current_exception(), kind);
    } catch (...) {
        throw ScanStepError("[" + step_name + "] UnknownError: unknown error", std::current_exception(),
                            "UnknownError");
    }
}

}  // namespace quorvane
