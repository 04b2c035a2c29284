/*
 * Runs DriverScanService against hand-made callbacks and checks what a scan reports, stores and
 * logs on success, stop, rate limit and failure. ScanRun is the harness: a test adjusts its
 * payload, answer or hooks, calls go(), then reads the recordings. go() wires those members into
 * the service's operations and reports and runs the scan to its end before returning, so the
 * assertions need no waiting. Callbacks of different kinds share one event list, which lets the
 * tests check their order. The last test goes without ScanRun and drives the pacing helper
 * directly with chosen times.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include "engine/driver_scan_service.h"
#include "engine/driver_scanner.h"

namespace quorvane {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

struct Report {
    std::string heading;
    std::string detail;
    int percent;
};

// Records everything a run reports, and what it asked of the store.
struct ScanRun {
    std::vector<Report> reports;
    std::vector<std::string> events;  // "status", "scan_result", "error", "show_error", "finished"
    // Stays empty unless the service hands over a result, so a test can tell a scan without a
    // result from one whose result is blank.
    std::optional<ScanResult> result;
    std::pair<std::string, std::string> box;
    // Payload, status and updates, in the order insert_scan receives them.
    std::vector<std::tuple<std::string, std::string, std::string>> stored;
    // Message, level and context, in the order log_system_event receives them.
    std::vector<std::tuple<std::string, std::string, std::string>> logged;
    // A set, so its size counts distinct threads however often one of them closes its connection.
    std::set<std::thread::id> closed_on;
    // Guards closed_on, because connections are closed from the threads of the paced steps as well
    // as from the caller's. It also makes ScanRun impossible to copy or move, which matters as the
    // pipeline lambda holds a pointer to this object.
    std::mutex mutex;

    ordered_json pipeline_payload = {
        {"machine", {{"hostname", "PC"}}},
        {"driver_count", 3},
        {"drivers", {{{"device_name", "beta"}}, {{"device_name", "Alpha"}}, {{"device_name", "alpha"}}}}};
    // Reads pipeline_payload at the time of the call, so a test may replace the payload after
    // construction. Replace the function itself when the step has to throw.
    std::function<ordered_json()> pipeline = [this] { return pipeline_payload; };
    // json::array keeps a list of one entry a list; bare braces around a single object may be read
    // as that object itself.
    UpdateCheckAnswer answer{true, {{"status", "success"}, {"updates", json::array({{{"device_name", "Alpha"}}})}}};
    std::function<void()> store_hook = [] {};
    std::function<bool()> stop = [] { return false; };
    double pause_after_sort = 0;

    // Nothing recorded earlier is cleared here, so a second call on the same object would append
    // to the first run's lists. The loops below therefore build a new ScanRun for each case.
    void go(OptText category = std::nullopt) {
        ScanOperations ops;
        ops.run_pipeline = [this](const OptText&) { return pipeline(); };
        ops.check_updates = [this](const ordered_json&) { return answer; };
        ops.insert_scan = [this](const std::string& p, const std::string& s, const std::string& r) {
            // The hook comes before the recording: when it throws, the insert counts as failed and
            // stored stays empty.
            store_hook();
            stored.emplace_back(p, s, r);
            return std::int64_t{1};
        };
        ops.log_system_event = [this](const std::string& m, const std::string& l, const std::string& c) {
            logged.emplace_back(m, l, c);
        };
        ops.close_connection = [this] {
            std::lock_guard lock(mutex);
            closed_on.insert(std::this_thread::get_id());
        };
        ops.stop_requested = [this] { return stop(); };
        ScanReports out;
        out.status_changed = [this](const std::string& h, const std::string& d, int p) {
            reports.push_back({h, d, p});
            events.push_back("status");
        };
        out.scan_result = [this](const ScanResult& r) {
            result = r;
            events.push_back("scan_result");
        };
        out.error = [this] { events.push_back("error"); };
        out.show_error = [this](const std::string& t, const std::string& m) {
            box = {t, m};
            events.push_back("show_error");
        };
        out.finished = [this] { events.push_back("finished"); };
        DriverScanService service(ops, out, std::move(category));
        service.set_pause_after_sort(pause_after_sort);
        service.run();
    }
};

// A stop asked for during a step ends the scan at the next step: nothing
// stored, no outcome reported, and `finished` still comes last.
TEST(DriverScanService, StopEndsAtTheNextStepWithFinishedLast) {
    struct Case {
        const char* during;
        int stop_after_calls;  // stop_requested answers true from this call on
        double pause;
    } cases[] = {{"the inventory", 1, 0}, {"the pause", 2, 5}, {"the update check", 3, 0}};
    for (const auto& c : cases) {
        ScanRun run;
        run.pause_after_sort = c.pause;  // a stop must cut a long pause short
        int calls = 0;
        // Once true, the answer stays true. For "the pause", the first call compares 1 >= 2 and
        // lets the scan go on, the second compares 2 >= 2 and stops it.
        run.stop = [&] { return ++calls >= c.stop_after_calls; };
        const auto start = std::chrono::steady_clock::now();
        run.go();
        // The limit lies below the pause of 5, so a pause slept through to its end would fail
        // here.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4)) << c.during;
        EXPECT_TRUE(run.stored.empty()) << c.during;
        EXPECT_FALSE(run.result) << c.during;
        // Fatal on purpose of the next line: back() on an empty vector is undefined.
        ASSERT_FALSE(run.events.empty());
        EXPECT_EQ(run.events.back(), "finished") << c.during;
        EXPECT_EQ(std::count(run.events.begin(), run.events.end(), "error"), 0) << c.during;
    }
}

TEST(DriverScanService, StoresTheSortedPayloadAndTheUpdates) {
    ScanRun run;
    run.go();
    ASSERT_EQ(run.stored.size(), 1u);
    const auto& [payload, status, response] = run.stored[0];
    const auto stored = json::parse(payload);
    // The pipeline gives beta first, so a payload stored unsorted fails here. Alpha stays ahead of
    // alpha, as in the input.
    EXPECT_EQ(stored["drivers"][0]["device_name"], "Alpha");
    EXPECT_EQ(stored["drivers"][1]["device_name"], "alpha");
    EXPECT_EQ(stored["drivers"][2]["device_name"], "beta");
    EXPECT_NE(payload.find("\n    \"machine\": {"), std::string::npos);  // four blanks a level
    EXPECT_EQ(status, "success");
    // The row keeps the updates list alone, not the whole answer with its status.
    EXPECT_EQ(json::parse(response), run.answer.body["updates"]);
    ASSERT_TRUE(run.result);
    EXPECT_EQ(*run.result, (ScanResult{"success", parse_update_records(run.answer.body["updates"])}));
    EXPECT_TRUE(run.logged.empty());

    // Percentages may repeat but must not fall, also where one step hands over to the next.
    for (size_t i = 1; i < run.reports.size(); ++i) EXPECT_LE(run.reports[i - 1].percent, run.reports[i].percent);
    EXPECT_EQ(run.reports.front().heading, "Scanning...");
    EXPECT_EQ(run.reports.back().heading, "Finalizing...");
    EXPECT_EQ(run.reports.back().percent, 100);
    bool sorting = false;
    for (const auto& r : run.reports) sorting |= r.detail == "Analyzing local driver versions..." && r.percent == 35;
    EXPECT_TRUE(sorting);
    // The row is stored before the result goes out; finished is last.
    EXPECT_EQ(run.events.back(), "finished");
    // Counted from the back: finished is last, exactly one event precedes it, and the result comes
    // before that.
    EXPECT_EQ(run.events[run.events.size() - 3], "scan_result");
    // Each paced step closes its own thread's connection; so does the clean-up.
    EXPECT_GE(run.closed_on.size(), 2u);
    EXPECT_TRUE(run.closed_on.count(std::this_thread::get_id()));
}

// An answer whose updates cannot be taken is a failed scan: nothing is stored
// that the page and the update run would have to refuse later.
TEST(DriverScanService, AMalformedUpdateEntryFailsTheScanBeforeItIsStored) {
    ScanRun run;
    // The second entry holds a number where text is required. Messages count entries from 1, so
    // index 1 is named "update entry 2". The first entry is valid, which shows that one bad entry
    // refuses the whole answer.
    run.answer = {true, {{"status", "success"}, {"updates", {{{"device_name", "Alpha"}}, {{"latest_version", 2}}}}}};
    run.go();
    EXPECT_TRUE(run.stored.empty());
    EXPECT_FALSE(run.result);
    EXPECT_EQ(std::count(run.events.begin(), run.events.end(), "error"), 1);
    ASSERT_EQ(run.logged.size(), 1u);
    EXPECT_NE(std::get<0>(run.logged[0]).find("update entry 2 refused: 'latest_version' is not text"),
              std::string::npos)
        << std::get<0>(run.logged[0]);
    EXPECT_EQ(run.events.back(), "finished");
}

TEST(DriverScanService, AnswerWithoutUpdatesOrStatus) {
    ScanRun run;
    // A successful call with an empty object is still a finished scan: the missing status is
    // stored as empty text, the missing updates as an empty list, and the result equals a default
    // ScanResult.
    run.answer = {true, json::object()};
    run.go("Network");
    ASSERT_EQ(run.stored.size(), 1u);
    EXPECT_EQ(std::get<1>(run.stored[0]), "");
    EXPECT_EQ(std::get<2>(run.stored[0]), "[]");
    EXPECT_EQ(*run.result, ScanResult{});
    for (const auto& r : run.reports) {
        // The category appears in each heading up to the final step, whose heading is the same for
        // every category.
        if (r.heading != "Finalizing...") {
            EXPECT_EQ(r.heading, "Scanning Network Drivers...");
        }
    }
}

TEST(DriverScanService, RateLimitHaltsWithoutStoringOrLogging) {
    // Two wordings have to be recognised, one by its phrase and one that carries the HTTP code;
    // both lead to the same fixed text for the user.
    for (const std::string text : {"Rate limit exceeded. Retry after 30 seconds.", "HTTP 429: Too Many Requests"}) {
        ScanRun run;
        run.answer = {false, {{"error", text}}};
        run.go();
        EXPECT_TRUE(run.stored.empty());
        EXPECT_TRUE(run.logged.empty());
        // A rate limit opens a message box but raises no error event, unlike the failures tested
        // below.
        EXPECT_EQ(std::count(run.events.begin(), run.events.end(), "error"), 0);
        EXPECT_EQ(run.reports.back().heading, "Halted");
        EXPECT_EQ(run.reports.back().detail, "Rate limit exceeded. Please try again later.");
        EXPECT_EQ(run.reports.back().percent, 60);
        EXPECT_EQ(run.box.first, "Rate Limit Exceeded");
        EXPECT_EQ(run.events.back(), "finished");
    }
}

TEST(DriverScanService, FailedAnswersTellTheUserWhatHappened) {
    struct Case {
        // Not necessarily an object: one case passes plain JSON text, which has no "error" key to
        // read and so ends as "unknown error", like an empty error text.
        json body;
        std::string record;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{{"error", "Server not reachable"}},
         "[Step 3: Update-check API call] Server not reachable",
         "Couldn't reach the driver database. Please check your internet connection and try again."},
        {{{"error", "Request timed out"}},
         "[Step 3: Update-check API call] Request timed out",
         "The server took too long to respond. Please try again."},
        {{{"error", ""}}, "[Step 3: Update-check API call] unknown error", GENERIC_SCAN_ERROR_MSG},
        {"not a map", "[Step 3: Update-check API call] unknown error", GENERIC_SCAN_ERROR_MSG},
        {{{"error", "HTTP 500: Internal error"}},
         "[Step 3: Update-check API call] HTTP 500: Internal error",
         GENERIC_SCAN_ERROR_MSG},
    };
    for (const auto& c : cases) {
        ScanRun run;
        run.answer = {false, c.body};
        run.go();
        EXPECT_TRUE(run.stored.empty());
        ASSERT_EQ(run.logged.size(), 1u);
        const auto& [message, level, context] = run.logged[0];
        // Compares the first line of the record. Without a line break, find gives npos and substr
        // takes the whole message.
        EXPECT_EQ(message.substr(0, message.find('\n')), c.record);
        // A failed answer is logged as a warning, whereas an exception inside a step is logged as
        // an error.
        EXPECT_EQ(level, "WARNING");
        EXPECT_EQ(context, "DriverScanWorker.run -> error_type=ScanApiError");
        EXPECT_EQ(run.box, (std::pair<std::string, std::string>{"Driver Scan Error", c.message}));
        EXPECT_EQ(run.events[run.events.size() - 3], "error");
        EXPECT_EQ(run.events.back(), "finished");
    }
}

TEST(DriverScanService, StepFailuresAreNamedAndStoreNothing) {
    struct Case {
        // Changes a fresh ScanRun before go(), so each case breaks one step and leaves the others
        // at their working defaults.
        std::function<void(ScanRun&)> arrange;
        std::string record_start;
        std::string kind;
    };
    const std::vector<Case> cases = {
        {[](ScanRun& r) {
             // The explicit return type is needed: a body that only throws would otherwise be
             // deduced as returning void.
             r.pipeline = []() -> ordered_json {
                 throw DriverScanError("Signed-driver query returned output that is not JSON");
             };
         },
         "[Step 1: Hardware scan (DriverScanPipeline.run)] DriverScanError: Signed-driver query", "DriverScanError"},
        {[](ScanRun& r) { r.pipeline_payload = ordered_json::array(); },
         "[Step 2: Sorting/serializing drivers] runtime_error: Expected pipeline.run() to return a dict with a "
         "'drivers' key, got list",
         "runtime_error"},
        {[](ScanRun& r) {
             r.pipeline_payload = {{"drivers", "x"}};
         },
         "[Step 2: Sorting/serializing drivers] runtime_error: Expected 'drivers' to be a list, got str",
         "runtime_error"},
        {[](ScanRun& r) { r.store_hook = [] { throw std::runtime_error("disk I/O error"); }; },
         "[Step 5: Saving scan to database] runtime_error: disk I/O error", "runtime_error"},
    };
    for (const auto& c : cases) {
        ScanRun run;
        c.arrange(run);
        run.go();
        EXPECT_TRUE(run.stored.empty());
        // This also covers the failed insert, so a result must not go out before its row is
        // stored.
        EXPECT_FALSE(run.result);
        ASSERT_EQ(run.logged.size(), 1u);
        const auto& [message, level, context] = run.logged[0];
        // Compares as many characters as the expected start has, since the record may go on after
        // it.
        EXPECT_EQ(message.substr(0, c.record_start.size()), c.record_start);
        EXPECT_EQ(level, "ERROR");
        EXPECT_EQ(context, "DriverScanWorker.run -> error_type=" + c.kind);
        EXPECT_EQ(run.box, (std::pair<std::string, std::string>{"Driver Scan Error", GENERIC_SCAN_ERROR_MSG}));
        EXPECT_EQ(run.events.back(), "finished");
    }
}

TEST(DriverScanService, NullDriversCountAsAnEmptyList) {
    ScanRun run;
    // Null is accepted as no drivers, while the text "x" in the test above is refused as a wrong
    // type.
    run.pipeline_payload = {{"machine", json::object()}, {"driver_count", 0}, {"drivers", nullptr}};
    run.go();
    ASSERT_EQ(run.stored.size(), 1u);
    EXPECT_EQ(json::parse(std::get<0>(run.stored[0]))["drivers"], json::array());
}

TEST(DriverScanService, PacedStepsReportAsTheyRun) {
    std::vector<int> seen;
    // Atomic because the work polls it from its own thread while reports are being made. The seen
    // vector is read after each paced call has returned.
    std::atomic<size_t> count{0};
    ScanReports reports;
    reports.status_changed = [&](const std::string&, const std::string&, int p) {
        seen.push_back(p);
        ++count;
    };
    DriverScanService paced({}, reports);

    // Ending within its first tick: one report, at the start value.
    const auto quick = [&] {
        while (count < 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 7;
    };
    // The last two numbers are the tick and the estimated duration. With a tick of 30 the work
    // ends long before a second report is due.
    EXPECT_EQ(paced._smooth_call<int>(quick, 15, 35, "h", "d", 30.0, 20.0), 7);
    EXPECT_EQ(seen, std::vector<int>{15});

    // Longer than its estimate: the addition that crosses end - 1 counts, so it reports 100.
    seen.clear();
    // Must be reset before the next call: a leftover 1 would let the work end after 11 new reports
    // instead of 12.
    count = 0;
    const auto slow_write = [&] {
        // The deadline keeps a service that reports too rarely from hanging the test; the size
        // check below then fails instead.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (count < 12 && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return 0;
    };
    // Each tick adds (100 - 85) * 0.02 / 0.2 = 1.5, and reports drop the fraction: 85, 86.5 as 86,
    // 88, 89.5 as 89. At 98.5 the value is still below 99, so one more addition gives 100, which
    // then repeats.
    paced._smooth_call<int>(slow_write, 85, 100, "h", "d", 0.02, 0.2);
    ASSERT_GE(seen.size(), 12u);
    // Further reports of 100 may arrive before the work is seen to end, so the comparison stops at
    // the first twelve.
    EXPECT_EQ(std::vector<int>(seen.begin(), seen.begin() + 12),
              (std::vector<int>{85, 86, 88, 89, 91, 92, 94, 95, 97, 98, 100, 100}));

    // Errors of the work come back on the caller's thread.
    EXPECT_THROW(paced._smooth_call<int>([]() -> int { throw DriverScanError("x"); }, 0, 10, "h", "d", 0.01, 1.0),
                 DriverScanError);
}

}  // namespace
}  // namespace quorvane
