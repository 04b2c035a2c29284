// Fetching a 200 MB package from the reference backend on loopback: the
// download manager (signed streamed GET, SHA-256 while writing, .part then
// rename) against curl fetching the same file with the same signed headers,
// in one run. Goal: the manager reaches at least 0.9 of curl's throughput.

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "base/api_paths.h"
#include "platform/command_runner.h"
#include "core/api_client.h"
#include "core/memory_client_store.h"
#include "engine/download_manager.h"
#include "support/backend_fixture.h"
#include "support/driver_packages.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace quorvane;

// 200 << 20 is 209,715,200 bytes. Keep it a multiple of 1 MiB: the package is written in whole
// blocks of that size, and the length check after each managed download compares with exactly this
// value.
constexpr std::size_t kBytes = 200u << 20;

// What both benchmarks share: the package on disk, the backend serving it, and an enrolled client.
// Members are destroyed in reverse order, so the client goes before the keys, and the backend
// stops before its directory is removed.
struct Setup {
    test::TempDir dir;
    fs::path package;
    std::unique_ptr<test::BackendProcess> backend;
    test::MemoryClientStore keys;
    std::unique_ptr<APIClient> client;
    UpdateRecord record;

    Setup() {
        package = dir / "work" / "big_package.inf";
        fs::create_directories(package.parent_path());
        {
            // The enclosing block closes, and so flushes, the stream before the catalogue is
            // written and the backend starts.
            std::ofstream out(package, std::ios::binary);
            // The fixed seed gives the same bytes on every run, so results can be compared between
            // runs.
            std::mt19937_64 random(7);
            std::vector<std::uint64_t> block(1 << 17);
            // One block is 131,072 values of 8 bytes, or 1 MiB, so the loop writes 200 blocks and
            // stops exactly at kBytes.
            for (std::size_t written = 0; written < kBytes; written += block.size() * 8) {
                for (auto& v : block) v = random();
                out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
            }
        }
        test::write_catalogue(dir / "catalogue",
                              {{{{"driver_id", "big"}, {"device_ids", nlohmann::json::array()}}, package}});
        // The backend takes the catalogue path as a start argument, so the catalogue has to be on
        // disk by now.
        backend = std::make_unique<test::BackendProcess>(
            std::vector<std::string>{"--catalogue", (dir / "catalogue").string()});
        keys.make_keys();
        client = std::make_unique<APIClient>(backend->client_base(), keys, backend->ca_bundle());
        client->set_min_request_interval(0);
        // Enrolment sends the public key, so make_keys must have run before public_pem is
        // dereferenced here.
        const auto answer = client->post(
            ApiPaths::ADD_MACHINE_ENDPOINT,
            nlohmann::ordered_json{{"public_key", *keys.public_pem}, {"machine_uuid", std::string(64, 'e')}});
        if (!answer.ok) throw std::runtime_error("enrolment failed: " + answer.body.dump());
        // The key id exists only once the backend has answered, so this must come before the
        // benchmarks' signed requests.
        keys.key_id = answer.body["machine_id"].get<std::string>();
        record = *parse_update_record(test::package_record(package, "BENCH\\0", "Bench package", "1.0")).record;
    }
};

Setup& setup() {
    // Built on the first call and then reused by the other benchmark. If the constructor throws,
    // the instance stays unbuilt and the next call tries again.
    static Setup instance;
    return instance;
}

// Signatures are per second; a request repeated within one reads as a replay.
void wait_for_next_second() {
    // Returns just after the clock's second changes: called at 5.3 s it waits about 0.7 s, so two
    // calls in a row never return within the same second.
    const std::time_t now = std::time(nullptr);
    while (std::time(nullptr) == now) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void BM_DownloadManager(benchmark::State& state) {
    Setup& s = setup();
    test::TempDir out;
    DownloadManager manager(s.client.get(), out.path());
    for (auto _ : state) {
        // The reported time is the manual one set below; the pause keeps the wait out of the CPU
        // time as well.
        state.PauseTiming();
        wait_for_next_second();
        DownloadManager::ProgressState progress;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const auto result = manager._download_single(s.record, progress, nullptr);
        // The clock is read before the size check, so only the download itself counts.
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (fs::file_size(result.second) != kBytes) state.SkipWithError("short download");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void BM_Curl(benchmark::State& state) {
    Setup& s = setup();
    test::TempDir out;
    const std::string endpoint = s.record.download_url.value_or("");
    for (auto _ : state) {
        state.PauseTiming();
        wait_for_next_second();
        std::vector<std::string> command{
            "curl", "-sS", "--fail", "--cacert", s.backend->ca_bundle(), "-o", (out / "big.bin").string()};
        // The headers are made afresh each round, after the wait, because a signature from an
        // earlier round would be out of date. The signature covers the path derived from the same
        // endpoint that is appended to the URL below.
        for (const auto& [name, value] :
             s.client->_build_headers(true, "GET", APIClient::signed_path_for(endpoint), ""))
            command.insert(command.end(), {"-H", name + ": " + value});
        command.push_back(s.backend->client_base() + endpoint);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        // The timed span covers starting the curl process as well as the transfer. With --fail an
        // HTTP error status becomes a nonzero exit code, which the check below turns into a
        // benchmark error.
        const auto result = run_subprocess_cmd(command, 300);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (result.returncode != 0) state.SkipWithError(("curl failed: " + result.err).c_str());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

}  // namespace

// Three fixed rounds, since each moves the whole package and may first wait up to a second.
BENCHMARK(BM_DownloadManager)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Curl)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
