/*
 * Runs the backend as a real process and checks its answers from outside. One fixture enrols a key
 * and sends hand-made requests through curl, so headers can be wrong on purpose; the other goes
 * through APIClient with a store held in memory and a small catalogue on disk. Each fixture owns
 * its backend, so logs, enrolled machines and replay records start afresh for each test. Enrolment
 * in SetUp comes first because the signed requests need the machine id it returns.
 */
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <thread>

#include "base/api_paths.h"
#include "core/api_client.h"
#include "core/key_material.h"
#include "core/request_signing.h"
#include "support/backend_fixture.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace quorvane {
namespace {

using nlohmann::json;
using test::BackendProcess;

// Key generation and decryption must be given the same entropy, so both fixtures and the in-memory
// store share this one value.
const std::string ENTROPY(64, 'b');

// A status of 0 means that no HTTP answer arrived.
struct RawAnswer {
    long status = 0;
    json body;
};

// libcurl may deliver one body in several calls, so the data is appended. Returning anything but
// the full byte count would make it abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// One request exactly as given, past the client, so the server's checks can be probed.
RawAnswer send_raw(const BackendProcess& backend, const std::string& method, const std::string& path,
                   const std::string& body, const HeaderList& headers) {
    CURL* curl = curl_easy_init();
    std::string answer;
    const std::string url = backend.server_base() + path;
    curl_slist* list = nullptr;
    for (const auto& [name, value] : headers) list = curl_slist_append(list, (name + ": " + value).c_str());
    // Without this header curl would label a POST body as form data. curl_slist_append copies its
    // text, so the temporary strings above may go.
    list = curl_slist_append(list, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, backend.ca_bundle().c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    // Any other method goes out as a plain GET and its body is ignored. POSTFIELDS keeps a pointer
    // and makes no copy, so the body must live until the transfer ends; the explicit size spares
    // curl from looking for a terminating zero.
    if (method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    }
    RawAnswer result;
    // EXPECT and not ASSERT: ASSERT cannot be used in a function that returns a value, and the
    // cleanup below must run after a failed transfer too.
    EXPECT_EQ(curl_easy_perform(curl), CURLE_OK);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    // curl holds only a pointer to the header list, so it is freed after the transfer.
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    // With exceptions turned off, text that is not JSON gives a discarded value instead of
    // throwing.
    result.body = json::parse(answer, nullptr, false);
    return result;
}

class BackendTest : public ::testing::Test {
protected:
    // Enrols the public key with an unsigned request, since the backend does not know the key yet.
    // A failed ASSERT here makes Google Test skip the test body.
    void SetUp() override {
        auto [blob, pem] = generate_key_pair(ENTROPY);
        key = decrypt_private_key(blob, ENTROPY);
        const std::string body = serialize_json_body({{"public_key", pem}, {"machine_uuid", std::string(64, 'c')}});
        const auto answer = send_raw(backend, "POST", "/api/client/add-machine", body, {});
        ASSERT_EQ(answer.status, 201) << answer.body.dump();
        machine_id = answer.body["machine_id"];
    }

    // The signature covers exactly the method, path, body and timestamp passed here, so sending
    // different ones afterwards makes a mismatch. X-Key-ID comes first in the list, and callers
    // rely on that order.
    HeaderList signed_headers(const std::string& method, const std::string& path, const std::string& body,
                              long long timestamp = std::time(nullptr)) {
        HeaderList headers = {{"X-Key-ID", machine_id}};
        for (auto& h : signature_headers(key.get(), method, path, timestamp, body)) headers.push_back(h);
        return headers;
    }

    BackendProcess backend;
    PrivateKey key;
    std::string machine_id;
};

TEST_F(BackendTest, SignatureChecksRefuseWhatDoesNotVerify) {
    const std::string path = "/api/client/check-update";
    const std::string body = R"({"version_code": 100})";
    // Both helpers take the list by value, so the shared good headers stay as they are. set()
    // changes an existing header and adds nothing when the name is absent.
    auto set = [](HeaderList h, const std::string& name, const std::string& value) {
        for (auto& [n, v] : h)
            if (n == name) v = value;
        return h;
    };
    auto drop = [](HeaderList h, const std::string& name) {
        std::erase_if(h, [&](const auto& p) { return p.first == name; });
        return h;
    };
    const HeaderList good = signed_headers("POST", path, body);
    // Index 2 has to be X-Signature: X-Key-ID is 0 and the signature headers follow. Swapping one
    // letter for another keeps the text valid base64, so the refusal comes from verification and
    // not from decoding.
    std::string flipped_signature = good[2].second;
    flipped_signature[5] = flipped_signature[5] == 'A' ? 'B' : 'A';
    const std::string other_body = R"({"version_code": 101})";

    // The expected details also pin the order of the checks. A changed body alone stops at the
    // digest; with its digest corrected it gets as far as the signature. With no headers at all
    // the missing key id is reported, not the missing signature.
    const struct {
        std::string name;
        std::string path, body;
        HeaderList headers;
        std::string detail;
    } cases[] = {
        {"tampered body", path, other_body, good, "Body hash mismatch"},
        {"body and digest changed", path, other_body, set(good, "X-Body-SHA256", sha256_hex(other_body)),
         "Invalid signature"},
        {"signature flipped", path, body, set(good, "X-Signature", flipped_signature), "Invalid signature"},
        {"signature not base64", path, body, set(good, "X-Signature", "***"), "Invalid signature encoding"},
        {"other path", "/api/client/drivers/check-updates", body, good, "Invalid signature"},
        {"stale", path, body, signed_headers("POST", path, body, std::time(nullptr) - 1000),
         "Request timestamp outside the allowed window"},
        {"future", path, body, signed_headers("POST", path, body, std::time(nullptr) + 1000),
         "Request timestamp outside the allowed window"},
        {"timestamp not a number", path, body, set(good, "X-Timestamp", "12x"), "Invalid X-Timestamp header"},
        {"unknown key", path, body, set(good, "X-Key-ID", "qm_nobody"), "Unknown machine key"},
        {"key id alone", path, body, {{"X-Key-ID", machine_id}}, "Missing request signature"},
        {"no key id", path, body, drop(good, "X-Key-ID"), "Missing X-Key-ID header"},
        {"unsigned", path, body, {}, "Missing X-Key-ID header"},
    };
    for (const auto& c : cases) {
        const auto answer = send_raw(backend, "POST", c.path, c.body, c.headers);
        EXPECT_EQ(answer.status, 401) << c.name;
        EXPECT_EQ(answer.body.value("detail", ""), c.detail) << c.name;
    }

    // These headers already went out in refused cases such as the tampered body, so the 200 also
    // shows that a refusal does not use them up. Sending them again after the accepted request is
    // what counts as a replay.
    EXPECT_EQ(send_raw(backend, "POST", path, body, good).status, 200);
    const auto replay = send_raw(backend, "POST", path, body, good);
    EXPECT_EQ(replay.status, 401);
    EXPECT_EQ(replay.body.value("detail", ""), "Replayed request");
}

TEST_F(BackendTest, EnrolmentValidatesItsPayload) {
    // The detail is JSON because it may be a string or a list of field errors. In that list the
    // inner braces become an object, as each element is a pair starting with a string, while
    // {"body", "public_key"} becomes an array.
    const struct {
        std::string body;
        int status;
        json detail;
    } cases[] = {
        {"not json", 400, "Request body must be a JSON object"},
        {R"({"machine_uuid": "x"})", 422,
         json::array({{{"loc", {"body", "public_key"}}, {"msg", "Field required: public_key"}, {"type", "missing"}}})},
        {R"({"public_key": "-----BEGIN PUBLIC KEY-----", "machine_uuid": "x"})", 422,
         "public_key is not an Ed25519 public key"},
    };
    for (const auto& c : cases) {
        const auto answer = send_raw(backend, "POST", "/api/client/add-machine", c.body, {});
        EXPECT_EQ(answer.status, c.status) << c.body;
        EXPECT_EQ(answer.body["detail"], c.detail) << c.body;
    }
}

TEST_F(BackendTest, LogsOneLinePerRequest) {
    send_raw(backend, "GET", "/api/health", "", {});
    send_raw(backend, "GET", "/api/nothing", "", {});
    // The server writes each log line after its answer has gone out, from the
    // thread of that connection: wait for all of them, in whatever order they come.
    const std::vector<std::string> lines = {" POST /api/client/add-machine 201\n", " GET /api/health 200\n",
                                            " GET /api/nothing 404\n"};
    // The add-machine line comes from the enrolment in SetUp, not from this test's own requests.
    const auto all_there = [&](const std::string& log) {
        return std::all_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return log.find(line) != std::string::npos; });
    };
    std::string log = backend.log();
    // Gives up after 200 waits of 50 ms, about 10 seconds. The final checks then name each line
    // still absent and print the log.
    for (int i = 0; i < 200 && !all_there(log); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        log = backend.log();
    }
    for (const auto& line : lines) EXPECT_NE(log.find(line), std::string::npos) << line << log;
}

// Needs no fixture: each run ends by itself, with 0 after the help text and 2 for an unknown
// option or a port that is not a number.
TEST(BackendProgram, HelpAndBadOptions) {
    const auto help = test::run_child({test::backend_executable(), "--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find("--catalogue DIR"), std::string::npos);
    const auto bad = test::run_child({test::backend_executable(), "--bogus"});
    EXPECT_EQ(bad.exit_code, 2);
    EXPECT_NE(bad.err.find("unknown option '--bogus'"), std::string::npos);
    const auto no_number = test::run_child({test::backend_executable(), "--port", "x"});
    EXPECT_EQ(no_number.exit_code, 2);
}

// A catalogue with one package, and a client enrolled against a backend serving it.
class CatalogueTest : public ::testing::Test {
protected:
    // Static because it runs in the initializer of the backend member, before SetUp. The second
    // entry names a package that is never written, which gives the download test a catalogued file
    // that is missing on disk.
    static std::string make_catalogue(const test::TempDir& dir) {
        std::filesystem::create_directories(dir / "packages");
        test::write_file(dir / "packages" / "net_2.0.zip", package_bytes());
        test::write_file(
            dir / "catalogue.json",
            json{{"drivers", json::array({{{"driver_id", "net-2"},
                                           {"device_ids", {"PCI\\VEN_8086&DEV_15B8"}},
                                           {"device_name", "Ethernet"},
                                           {"category", "Network"},
                                           {"latest_version", "2.0.1"},
                                           {"release_date", "2024-05-01"},
                                           {"is_whql", true},
                                           {"file_name", "net_2.0.zip"},
                                           {"inf_name", "e1d.inf"}},
                                          {{"driver_id", "gone"},
                                           {"device_ids", {"X"}},
                                           {"latest_version", "9"},
                                           {"file_name", "missing.zip"}}})},
                 {"app_update",
                  {{"version_code", 101}, {"version", "1.0.1"}, {"download_url", "https://dl.example/setup.exe"}}}}
                .dump());
        return dir.path().string();
    }
    // Rebuilds the same bytes on each call, so tests can compare against a fresh copy. The values
    // wrap at 256: i = 36 gives 252 and i = 37 gives 259, stored as 3.
    static std::string package_bytes() {
        std::string bytes;
        // Larger than the client's stream buffer, so the transfer pauses for its reader.
        for (int i = 0; i < 3 * 1024 * 1024; ++i) bytes.push_back(static_cast<char>(i * 7));
        return bytes;
    }
    // The blob is stored before the first request, while key_id stays empty until the backend's
    // answer supplies it.
    void SetUp() override {
        auto [blob, pem] = generate_key_pair(ENTROPY);
        store.blob = blob;
        const auto answer = client.post("/add-machine", {{"public_key", pem}, {"machine_uuid", std::string(64, 'd')}});
        ASSERT_TRUE(answer.ok) << answer.body.dump();
        store.key_id = answer.body["machine_id"].get<std::string>();
        client.set_min_request_interval(0);
    }

    // Keeps the credentials in memory. The save methods discard what they are given, so key_id and
    // blob change only when a test or SetUp assigns them, and the clock offset stays 0.
    struct Store : ClientStore {
        std::optional<std::string> key_id;
        std::string blob;
        std::optional<std::string> fetch_key_id() override { return key_id; }
        bool save_key_id(const std::string&) override { return false; }
        PrivateKey fetch_decrypted_private_key() override { return decrypt_private_key(blob, ENTROPY); }
        std::optional<std::string> fetch_public_key_pem() override { return std::nullopt; }
        bool save_keys(const std::string&, const std::string&) override { return false; }
        long long get_clock_offset() override { return 0; }
        void save_clock_offset(long long) override {}
    };

    // The order of these members matters. The catalogue must be on disk before the backend starts,
    // and the client takes the store and the backend's addresses. Destruction runs in reverse, so
    // the backend goes before its catalogue folder.
    test::TempDir catalogue_dir;
    BackendProcess backend{{"--catalogue", make_catalogue(catalogue_dir)}};
    Store store;
    APIClient client{backend.client_base(), store, backend.ca_bundle()};
};

TEST_F(CatalogueTest, UpdateCheckOffersNewerPackagesOnly) {
    // The first id differs from the catalogue's in letter case alone and has to match; the second
    // is not in the catalogue and must bring no record.
    const nlohmann::ordered_json payload = {
        {"machine_uuid", std::string(64, 'd')},
        {"drivers",
         json::array(
             {{{"device_id", "pci\\ven_8086&dev_15b8"}, {"device_name", "Intel Ethernet"}, {"driver_version", "1.9"}},
              {{"device_id", "OTHER"}, {"driver_version", "1.0"}}})}};
    const auto answer = client.post(ApiPaths::UPDATE_CHECK_ENDPOINT, payload, true, {5, 20});
    ASSERT_TRUE(answer.ok) << answer.body.dump();
    EXPECT_EQ(answer.body["status"], "success");
    ASSERT_EQ(answer.body["updates"].size(), 1u);
    const auto& record = answer.body["updates"][0];
    // The record repeats the id and name as the client sent them: "Intel Ethernet", where the
    // catalogue says "Ethernet".
    EXPECT_EQ(record["device_id"], "pci\\ven_8086&dev_15b8");
    EXPECT_EQ(record["device_name"], "Intel Ethernet");
    EXPECT_EQ(record["current_version"], "1.9");
    EXPECT_EQ(record["latest_version"], "2.0.1");
    EXPECT_EQ(record["download_url"], "/drivers/download/net_2.0.zip");
    EXPECT_EQ(record["sha256"], sha256_hex(package_bytes()));

    const nlohmann::ordered_json current = {
        {"drivers", json::array({{{"device_id", "PCI\\VEN_8086&DEV_15B8"}, {"driver_version", "2.0.1.0"}}})}};
    EXPECT_TRUE(client.post(ApiPaths::UPDATE_CHECK_ENDPOINT, current).body["updates"].empty());
}

TEST_F(CatalogueTest, PackageStreamsPieceByPiece) {
    auto stream = client.get_stream("/drivers/download/net_2.0.zip");
    EXPECT_EQ(stream->status(), 200);
    EXPECT_EQ(stream->header("content-length"), std::to_string(package_bytes().size()));
    std::string received;
    char buffer[131072];
    size_t pieces = 0;
    // A read of 0 bytes ends the loop. The package has 3,145,728 bytes and the buffer 131,072, so
    // at least 24 reads are needed.
    while (const size_t n = stream->read(buffer, sizeof buffer)) {
        received.append(buffer, n);
        if (++pieces == 2) std::this_thread::sleep_for(std::chrono::milliseconds(300));  // a slow reader
    }
    stream->close();
    EXPECT_GT(pieces, 1u);
    EXPECT_EQ(received, package_bytes());

    // Caught by hand and not with EXPECT_THROW, because the status and the message are checked
    // too.
    try {
        client.get_stream("/drivers/download/missing.zip");
        ADD_FAILURE() << "no error for a missing package";
    } catch (const ApiError& error) {
        EXPECT_EQ(error.status(), 404);
        EXPECT_NE(std::string(error.what()).find("404 Not Found"), std::string::npos) << error.what();
    }
    // One path climbs out of the download route and the other is a full URL on another host; both
    // must throw from get_stream itself, before any read.
    EXPECT_THROW(client.get_stream("/drivers/download/../../catalogue.json"), ApiError);
    EXPECT_THROW(client.get_stream("https://elsewhere.example/x"), ApiError);
}

TEST_F(CatalogueTest, StreamReadStallsAreTimedOut) {
    // The fault is armed before the stream opens and uses the full server path, whereas the
    // client's paths leave out /api/client. The 2,500 ms between pieces outlasts the 1 second read
    // limit below.
    backend.arm_fault({{"path", "/api/client/drivers/download/net_2.0.zip"}, {"mode", "drip"}, {"interval_ms", 2500}});
    auto stream = client.get_stream("/drivers/download/net_2.0.zip", true, {5, 1});
    char buffer[64];
    EXPECT_THROW(
        {
            while (stream->read(buffer, sizeof buffer)) {
            }
        },
        ApiError);
}

TEST_F(CatalogueTest, CrashReportUploadIsSignedOverTheFileBytes) {
    // The space after \x04 ends the escape; directly followed by the "f" of "fake", it would take
    // that letter as another hex digit.
    const std::string zip = "PK\x03\x04 fake crash report bytes";
    const auto answer = client.post_file(ApiPaths::CRASH_REPORT_UPLOAD_ENDPOINT, "crash_report.zip", zip);
    ASSERT_TRUE(answer.ok) << answer.body.dump();
    const auto sent = backend.requests().back();
    // The digest covers the file's bytes, not the multipart body that carries them.
    EXPECT_EQ(sent["headers"]["X-Body-SHA256"], sha256_hex(zip));
    EXPECT_EQ(sent["headers"]["Content-Type"].get<std::string>().rfind("multipart/form-data; boundary=", 0), 0u);
    // The count matters because an empty folder would skip the loop and its comparison altogether.
    size_t stored = 0;
    for (const auto& entry : std::filesystem::directory_iterator(backend.state_dir() / "crash-reports")) {
        EXPECT_EQ(test::read_file(entry.path()), zip);
        ++stored;
    }
    EXPECT_EQ(stored, 1u);
}

TEST_F(CatalogueTest, ProgramUpdateCheck) {
    // The catalogue offers version code 101, so 100 gets the update and 101, being equal, does
    // not.
    const auto older = client.post(ApiPaths::CHECK_APP_UPD_ENDPOINT, {{"version_code", 100}});
    ASSERT_TRUE(older.ok);
    EXPECT_EQ(older.body["update_available"], true);
    EXPECT_EQ(older.body["update_info"]["version"], "1.0.1");
    const auto newest = client.post(ApiPaths::CHECK_APP_UPD_ENDPOINT, {{"version_code", 101}});
    EXPECT_EQ(newest.body["update_available"], false);
    // post() hands a refused request back as an answer with an error text, unlike get_stream,
    // which throws.
    EXPECT_EQ(client.post(ApiPaths::CHECK_APP_UPD_ENDPOINT, {{"code", 1}}).body["error"],
              "Field required: version_code");
}

}  // namespace
}  // namespace quorvane
