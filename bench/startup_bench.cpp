// Time from process start to the main program's first shown frame, and to the
// end of its heavy load, against two bare Qt Widgets programs: an empty
// 1100 x 640 window, and the same window showing one text label in the
// program's face. The three programs are started in turn, round after round,
// so a change of the machine's load falls on all of them alike; each
// benchmark then reports its program's rounds. Goal: the first frame within
// 1.5 times the labelled window's and within 2 times the empty one's.
//
// The longest stall of the GUI thread's event loop from the first frame to the
// end of the heavy load, as the program itself measures it with a 1-ms timer.
// Goal: no longer than one frame (16 ms).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

constexpr int ROUNDS = 21;

using Samples = std::map<std::string, std::vector<double>>;

const Samples& samples() {
    static const Samples all = [] {
        Samples s;
        for (int round = 0; round < ROUNDS; ++round) {
            {
                quorvane::bench::ProgramRun bare(QRVN_BENCH_MINIMAL_WINDOW);
                s["bare"].push_back(bare.seconds_to("first-frame"));
            }
            {
                quorvane::bench::ProgramRun labelled(QRVN_BENCH_MINIMAL_WINDOW, {"--label"});
                s["labelled"].push_back(labelled.seconds_to("first-frame"));
            }
            {
                quorvane::bench::ProgramRun program(QRVN_BENCH_QUORVANE);
                const double loaded = program.seconds_to("loaded");
                s["first-frame"].push_back(program.seconds_to("first-frame"));
                s["loaded"].push_back(loaded);
                const double stall_us = program.value_of("longest-stall-us");
                s["stall"].push_back(stall_us < 0 ? -1 : stall_us / 1e6);
            }
        }
        quorvane::bench::end_run_scratch();
        return s;
    }();
    return all;
}

// Each round is one iteration; the median goes out as a counter too, since
// a shared machine's slow rounds pull the mean up.
void replay(benchmark::State& state, const std::string& side) {
    const auto& times = samples().at(side);
    std::size_t i = 0;
    for (auto _ : state) {
        const double seconds = times[i++ % times.size()];
        if (seconds < 0) {
            state.SkipWithError(("no '" + side + "' marker").c_str());
            return;
        }
        state.SetIterationTime(seconds);
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    state.counters["median_s"] = sorted[sorted.size() / 2];
}

void BM_BareWindowFirstFrame(benchmark::State& state) { replay(state, "bare"); }
void BM_LabelledWindowFirstFrame(benchmark::State& state) { replay(state, "labelled"); }
void BM_QuorvaneFirstFrame(benchmark::State& state) { replay(state, "first-frame"); }
void BM_QuorvaneHeavyLoadDone(benchmark::State& state) { replay(state, "loaded"); }
void BM_QuorvaneLongestStall(benchmark::State& state) { replay(state, "stall"); }

BENCHMARK(BM_BareWindowFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(ROUNDS);
BENCHMARK(BM_LabelledWindowFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(ROUNDS);
BENCHMARK(BM_QuorvaneFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(ROUNDS);
BENCHMARK(BM_QuorvaneHeavyLoadDone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(ROUNDS);
BENCHMARK(BM_QuorvaneLongestStall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(ROUNDS);

}  // namespace

BENCHMARK_MAIN();
