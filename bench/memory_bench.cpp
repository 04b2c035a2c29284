// Resident and proportional set size of the idle main window after its
// start-up (its heavy load done and a moment of quiet), against the two bare
// windows of the start-up benchmark, measured in turn in one run. Goal:
// within 2 times the empty window. Where the build has the reference backend,
// the main program reaches it with a store past its first start, so the idle
// window is the one a user sees, not the start-up failure box.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "program_run.h"

#if QRVN_BENCH_WITH_BACKEND
#include "base/app_state.h"
#include "core/database/database.h"
#include "support/backend_fixture.h"
#endif

namespace {

constexpr int ROUNDS = 5;
constexpr double SETTLE_SECONDS = 2.0;

struct Memory {
    double rss_mb = -1;
    double pss_mb = -1;
};

Memory memory_of(pid_t pid) {
    Memory m;
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string name;
    double kb = 0;
    std::string unit;
    while (in >> name) {
        if (name == "Rss:" && in >> kb >> unit) m.rss_mb = kb / 1024;
        else if (name == "Pss:" && in >> kb >> unit)
            m.pss_mb = kb / 1024;
        else
            in.ignore(1 << 12, '\n');
    }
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
        {
            quorvane::StoreSettings settings;
            settings.db_path = quorvane::bench::run_scratch() / "AppData" / "Roaming" / "Halvenstrand" / "Quorvane" /
                               "system.bin";
            quorvane::Database store(std::move(settings));
            store.set_bool(quorvane::AppDbSettings::SEND_TELEMETRY, false);
            store.set_bool(quorvane::AppDbSettings::FIRST_RUN, false);
            store.close();
        }
#endif
        for (int round = 0; round < ROUNDS; ++round) {
            s["bare"].push_back(measure(QRVN_BENCH_MINIMAL_WINDOW, {"--stay"}, "first-frame"));
            s["labelled"].push_back(measure(QRVN_BENCH_MINIMAL_WINDOW, {"--stay", "--label"}, "first-frame"));
            s["main"].push_back(measure(QRVN_BENCH_QUORVANE, {}, "loaded", main_env));
        }
#if QRVN_BENCH_WITH_BACKEND
        // Figures of a window that never reached the backend are not the idle window's.
        if (backend.requests().empty()) s["main"].assign(1, Memory{});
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
    std::vector<double> rss, pss;
    for (const Memory& m : samples().at(side)) {
        if (m.pss_mb < 0) {
            state.SkipWithError(("no memory figures for " + side).c_str());
            return;
        }
        rss.push_back(m.rss_mb);
        pss.push_back(m.pss_mb);
    }
    for (auto _ : state) state.SetIterationTime(1);
    state.counters["RSS_MB"] = median(rss);
    state.counters["PSS_MB"] = median(pss);
}

void BM_BareWindowMemory(benchmark::State& state) { report(state, "bare"); }
void BM_LabelledWindowMemory(benchmark::State& state) { report(state, "labelled"); }
void BM_QuorvaneIdleMemory(benchmark::State& state) { report(state, "main"); }

BENCHMARK(BM_BareWindowMemory)->UseManualTime()->Iterations(1);
BENCHMARK(BM_LabelledWindowMemory)->UseManualTime()->Iterations(1);
BENCHMARK(BM_QuorvaneIdleMemory)->UseManualTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
