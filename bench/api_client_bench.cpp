// Signed small POSTs from one client thread against the reference backend on
// loopback, against curl sending the same signed requests (headers made by the
// client's own signing code, one fresh set per request so the backend's replay
// check lets each through) over one reused connection. The backend verifies
// both alike. Goal: curl_ratio (our time per request / curl's) at most 1.1.
// curl sending the request unsigned, which the backend does not verify, is
// reported beside it.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/api_client.h"
#include "core/key_material.h"
#include "support/backend_fixture.h"
#include "support/temp_dir.h"

namespace {

using namespace quorvane;

const std::string ENTROPY(64, 'q');

class BenchStore : public ClientStore {
public:
    std::optional<std::string> key_id;
    std::string blob;
    std::optional<std::string> fetch_key_id() override { return key_id; }
    bool save_key_id(const std::string& id) override {
        key_id = id;
        return true;
    }
    PrivateKey fetch_decrypted_private_key() override { return decrypt_private_key(blob, ENTROPY); }
    std::optional<std::string> fetch_public_key_pem() override { return std::nullopt; }
    bool save_keys(const std::string&, const std::string&) override { return true; }
    long long get_clock_offset() override { return 0; }
    void save_clock_offset(long long) override {}
};

struct Setup {
    test::BackendProcess backend;
    BenchStore store;
    std::string public_pem;
    std::unique_ptr<APIClient> client;

    Setup() {
        auto [blob, pem] = generate_key_pair(ENTROPY);
        store.blob = blob;
        public_pem = pem;
        client = std::make_unique<APIClient>(backend.client_base(), store, backend.ca_bundle());
        client->set_min_request_interval(0);
        const auto enrolled = client->post("/add-machine", payload(0));
        if (!enrolled.ok) throw std::runtime_error("enrolment failed: " + enrolled.body.dump());
        store.key_id = enrolled.body["machine_id"].get<std::string>();
    }

    nlohmann::ordered_json payload(long long seq) const {
        return {{"public_key", public_pem}, {"machine_uuid", std::string(64, 'b')}, {"seq", seq}};
    }
};

Setup& setup() {
    static Setup instance;
    return instance;
}

// Quotes `text` for a curl config file.
std::string config_quoted(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// Seconds per request of one curl process sending `count` POSTs to add-machine on a
// kept-alive connection; signed ones each carry their own body and signature. Every
// answer must be a success, so a refused signature cannot pass for a fast request.
double curl_seconds_per_request(int count, bool signed_requests) {
    auto& s = setup();
    static long long seq = 1000000;
    test::TempDir dir;
    std::string config;
    for (int i = 0; i < count; ++i) {
        const std::string body = serialize_json_body(s.payload(++seq));
        const auto file = dir / ("body-" + std::to_string(i) + ".json");
        test::write_file(file, body);
        if (i > 0) config += "next\n";
        config += "url = " + config_quoted(s.backend.client_base() + "/add-machine") + "\n";
        config += "cacert = " + config_quoted(s.backend.ca_bundle()) + "\n";
        config += "silent\noutput = \"/dev/null\"\nwrite-out = \"%{http_code}\\n\"\n";
        config += "header = \"Content-Type: application/json\"\n";
        if (signed_requests)
            for (const auto& [name, value] :
                 s.client->_build_headers(true, "POST", APIClient::signed_path_for("/add-machine"), body))
                config += "header = " + config_quoted(name + ": " + value) + "\n";
        config += "data-binary = " + config_quoted("@" + file.string()) + "\n";
    }
    test::write_file(dir / "requests.conf", config);
    const std::string command = "curl -K '" + (dir / "requests.conf").string() + "'";
    const auto start = std::chrono::steady_clock::now();
    FILE* curl = popen(command.c_str(), "r");
    if (!curl) throw std::runtime_error("curl did not start");
    std::string codes;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, curl)) > 0;) codes.append(buffer, n);
    const int status = pclose(curl);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::string expected;
    for (int i = 0; i < count; ++i) expected += "201\n";
    if (status != 0 || codes != expected) throw std::runtime_error("curl requests refused: " + codes.substr(0, 64));
    return elapsed / count;
}

void curl_post(benchmark::State& state, bool signed_requests) {
    double total = 0;
    for (auto _ : state) {
        const double per_request = curl_seconds_per_request(200, signed_requests);
        state.SetIterationTime(per_request);
        total += per_request;
    }
    state.counters["requests_per_s"] = static_cast<double>(state.iterations()) / total;
}

void BM_CurlSignedPost(benchmark::State& state) { curl_post(state, true); }
BENCHMARK(BM_CurlSignedPost)->UseManualTime()->Iterations(5)->Unit(benchmark::kMicrosecond);

void BM_CurlUnsignedPost(benchmark::State& state) { curl_post(state, false); }
BENCHMARK(BM_CurlUnsignedPost)->UseManualTime()->Iterations(5)->Unit(benchmark::kMicrosecond);

void BM_SignedPost(benchmark::State& state) {
    auto& s = setup();
    const double curl = curl_seconds_per_request(200, true);
    static long long seq = 1000;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // A new body each time: the backend refuses a replayed signature.
        const auto result = s.client->post("/add-machine", s.payload(++seq));
        if (!result.ok) state.SkipWithError(result.body.dump().c_str());
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double per_request = elapsed / static_cast<double>(state.iterations());
    state.counters["requests_per_s"] = 1.0 / per_request;
    state.counters["curl_us_per_request"] = curl * 1e6;
    state.counters["curl_ratio"] = per_request / curl;
}
BENCHMARK(BM_SignedPost)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The signing share of a request: key id, unprotect and load the key, digest, sign.
// Each round signs a new body: the client holds a request repeated within its
// second until the next one, and that wait is not signing.
void BM_BuildSignedHeaders(benchmark::State& state) {
    auto& s = setup();
    static long long seq = 2000000;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string body = serialize_json_body(s.payload(++seq));
        state.ResumeTiming();
        benchmark::DoNotOptimize(s.client->_build_headers(true, "POST", "/api/client/add-machine", body));
    }
}
BENCHMARK(BM_BuildSignedHeaders)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
