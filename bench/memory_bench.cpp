// Resident and private (unique: Private_Clean + Private_Dirty) set size of
// the idle main window after its start-up (its heavy load done and a moment of
// quiet), against the two bare windows of the start-up benchmark, measured in
// turn in one run. The private figure counts the pages no other process maps:
// the proportional one shifts with whatever else on the machine maps the same
// libraries. Both still count the code and fonts mapped from files, which on a
// shared machine another program may map at the same moment; the anonymous
// figure (heap, stacks, pixel buffers) is what the program allocated itself,
// which no other process moves. Goal: within 2 times the empty window idle, and within 2.2 times
// once the store holds a scan (the Scan page then shows its results). Where
// the build has the reference backend, the main program reaches it with a
// store past its first start, so the idle window is the one a user sees, not
// the start-up failure box.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "program_run.h"

#if QRVN_BENCH_WITH_BACKEND
#include "base/app_state.h"
#include "bench_store.h"
#include "core/database/database.h"
#include "support/backend_fixture.h"
#endif

namespace {

constexpr int ROUNDS = 5;
constexpr double SETTLE_SECONDS = 2.0;
// Drivers of the stored scan: a well-equipped PC's count.
constexpr int SCANNED_DRIVERS = 200;

struct Memory {
    double rss_mb = -1;
    double uss_mb = -1;
    // Resident anonymous pages (heap, stacks, pixel buffers): what the program
    // allocated itself, beside the code and fonts it maps from files.
    double anon_mb = -1;
};

Memory memory_of(pid_t pid) {
    Memory m;
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string name;
    double kb = 0;
    std::string unit;
    double private_kb = 0;
    int private_lines = 0;
    while (in >> name) {
        if (name == "Rss:" && in >> kb >> unit) m.rss_mb = kb / 1024;
        else if (name == "Anonymous:" && in >> kb >> unit)
            m.anon_mb = kb / 1024;
        else if ((name == "Private_Clean:" || name == "Private_Dirty:") && in >> kb >> unit) {
            private_kb += kb;
            ++private_lines;
        } else
            in.ignore(1 << 12, '\n');
    }
    if (private_lines == 2) m.uss_mb = private_kb / 1024;
    return m;
}

Memory measure(const std::string& program, std::vector<std::string> args, const std::string& marker,
               const std::map<std::string, std::string>& env = {}) {
    quorvane::bench::ProgramRun run(program, std::move(args), env);
    if (run.seconds_to(marker) < 0) return {};
    run.drain_for(SETTLE_SECONDS);
    return memory_of(run.pid());
}

const std::map<std::string, std::vector<Memory>>& samples() {
    static const auto all = [] {
        std::map<std::string, std::vector<Memory>> s;
        std::map<std::string, std::string> main_env;
#if QRVN_BENCH_WITH_BACKEND
        quorvane::test::BackendProcess backend;
        main_env = {{"QRVN_API_BASE", backend.server_base()}, {"QRVN_CA_BUNDLE", backend.ca_bundle()}};
        quorvane::StoreSettings settings;
        settings.db_path = quorvane::bench::run_scratch() / "AppData" / "Roaming" / "Halvenstrand" / "Quorvane" /
                           "system.bin";
        {
            quorvane::Database store(settings);
            store.set_bool(quorvane::AppDbSettings::SEND_TELEMETRY, false);
            store.set_bool(quorvane::AppDbSettings::FIRST_RUN, false);
            store.close();
        }
#endif
        const auto rounds = [&](const std::string& side) {
            for (int round = 0; round < ROUNDS; ++round) {
                s["bare"].push_back(measure(QRVN_BENCH_MINIMAL_WINDOW, {"--stay"}, "first-frame"));
                s["labelled"].push_back(measure(QRVN_BENCH_MINIMAL_WINDOW, {"--stay", "--label"}, "first-frame"));
                s[side].push_back(measure(QRVN_BENCH_QUORVANE, {}, "loaded", main_env));
            }
        };
        rounds("main");
#if QRVN_BENCH_WITH_BACKEND
        {
            quorvane::Database store(settings);
            std::vector<nlohmann::json> drivers;
            for (int i = 0; i < SCANNED_DRIVERS; ++i) drivers.push_back(quorvane::bench::driver_row(i));
            store.bulk_upsert_drivers(drivers, store.insert_scan("{}", "success", "[]"));
            store.close();
        }
        rounds("scanned");
        // Figures of a window that never reached the backend are not the idle window's.
        if (backend.requests().empty()) {
            s["main"].assign(1, Memory{});
            s["scanned"].assign(1, Memory{});
        }
#endif
        quorvane::bench::end_run_scratch();
        return s;
    }();
    return all;
}

// The median of the rounds, each figure on its own.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void report(benchmark::State& state, const std::string& side) {
    std::vector<double> rss, uss, anon;
    const auto found = samples().find(side);
    if (found == samples().end()) {
        state.SkipWithError(("no run for " + side).c_str());
        return;
    }
    for (const Memory& m : found->second) {
        if (m.uss_mb < 0 || m.rss_mb < 0) {
            state.SkipWithError(("no memory figures for " + side).c_str());
            return;
        }
        rss.push_back(m.rss_mb);
        uss.push_back(m.uss_mb);
        anon.push_back(m.anon_mb);
    }
    for (auto _ : state) state.SetIterationTime(1);
    state.counters["RSS_MB"] = median(rss);
    state.counters["USS_MB"] = median(uss);
    state.counters["ANON_MB"] = median(anon);
}

void BM_BareWindowMemory(benchmark::State& state) { report(state, "bare"); }
void BM_LabelledWindowMemory(benchmark::State& state) { report(state, "labelled"); }
void BM_QuorvaneIdleMemory(benchmark::State& state) { report(state, "main"); }
void BM_QuorvaneMemoryAfterScan(benchmark::State& state) { report(state, "scanned"); }

BENCHMARK(BM_BareWindowMemory)->UseManualTime()->Iterations(1);
BENCHMARK(BM_LabelledWindowMemory)->UseManualTime()->Iterations(1);
BENCHMARK(BM_QuorvaneIdleMemory)->UseManualTime()->Iterations(1);
BENCHMARK(BM_QuorvaneMemoryAfterScan)->UseManualTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
