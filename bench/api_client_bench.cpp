// Signed small POSTs from one client thread against the reference backend on
// loopback, against curl sending the same request unsigned over one reused
// connection. Goal: curl_ratio (our time per request / curl's) at most 1.5.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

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

// Seconds per request of one curl process sending `count` requests on a kept-alive connection.
double curl_seconds_per_request(int count) {
    auto& s = setup();
    test::TempDir dir;
    const std::string body = serialize_json_body(s.payload(1));
    test::write_file(dir / "body.json", body);
    std::string command = "curl -s -o /dev/null --cacert '" + s.backend.ca_bundle() +
                          "' -H 'Content-Type: application/json' --data-binary @'" + (dir / "body.json").string() + "'";
    const std::string url = " '" + s.backend.client_base() + "/add-machine'";
    for (int i = 0; i < count; ++i) command += url;
    command += " > /dev/null";
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) throw std::runtime_error("curl failed");
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / count;
}

void BM_CurlUnsignedPost(benchmark::State& state) {
    double total = 0;
    for (auto _ : state) {
        const double per_request = curl_seconds_per_request(200);
        state.SetIterationTime(per_request);
        total += per_request;
    }
    state.counters["requests_per_s"] = static_cast<double>(state.iterations()) / total;
}
BENCHMARK(BM_CurlUnsignedPost)->UseManualTime()->Iterations(5)->Unit(benchmark::kMicrosecond);

void BM_SignedPost(benchmark::State& state) {
    auto& s = setup();
    const double curl = curl_seconds_per_request(200);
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
void BM_BuildSignedHeaders(benchmark::State& state) {
    auto& s = setup();
    const std::string body = serialize_json_body(s.payload(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(s.client->_build_headers(true, "POST", "/api/client/add-machine", body));
}
BENCHMARK(BM_BuildSignedHeaders)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
