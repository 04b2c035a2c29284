/*
 * Runs APIClient against a real backend process over TLS and checks both sides: the ApiResult the
 * caller gets and the requests the backend recorded. MemoryClientStore holds the keys, machine id
 * and clock offset that the client reads when it signs. arm_fault makes the backend misbehave on a
 * chosen path, which is how retries, cool-downs, time-outs and redirects are brought about.
 * Enrolment comes first in nearly every signed case: keys are made, the public key is posted, and
 * the id from the answer is put into the store. The last tests use a bare socket that never
 * completes a TLS handshake.
 */
#include "core/api_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <thread>

#include "base/api_paths.h"
#include "support/log_capture.h"
#include "core/http_session.h"
#include "core/memory_client_store.h"
#include "support/backend_fixture.h"
#include "support/wait_for.h"

namespace quorvane {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using test::BackendProcess;
using test::LogCapture;
using test::MemoryClientStore;

// The default covers a body without an "error" member, so a call that succeeded by surprise shows
// up as "<no error>" in the failure. The body has to be a JSON object, because value() throws on
// other types.
std::string error_of(const ApiResult& result) { return result.body.value("error", "<no error>"); }

// Returns the recorded requests whose target matches exactly, query included. Its size is the
// number of attempts that reached the backend, which is how the tests below tell a retry from a
// single try.
json requests_to(const BackendProcess& backend, const std::string& target) {
    json found = json::array();
    for (const auto& r : backend.requests())
        if (r["target"] == target) found.push_back(r);
    return found;
}

// A client against a fresh backend, its machine enrolled and signing.
class EnrolledClient : public ::testing::Test {
protected:
    // The order matters: the keys have to exist before the public key is posted, and key_id is set
    // from the answer, after which requests are signed. A failed ASSERT here keeps the test body
    // from running.
    void SetUp() override {
        store.make_keys();
        const auto answer =
            client.post(ApiPaths::ADD_MACHINE_ENDPOINT,
                        ordered_json{{"public_key", *store.public_pem}, {"machine_uuid", std::string(64, 'f')}});
        ASSERT_TRUE(answer.ok) << answer.body.dump();
        store.key_id = answer.body["machine_id"].get<std::string>();
        // Without the spacing between requests, tests that send several do not wait on the
        // throttle, and measured times show the retry pauses alone.
        client.set_min_request_interval(0);
    }

    // Members are built in this order and destroyed in reverse. The client's initialiser uses both
    // the backend and the store, so it has to stay last.
    BackendProcess backend;
    MemoryClientStore store;
    APIClient client{backend.client_base(), store, backend.ca_bundle()};
};

TEST(RequestSigning, BodyTextIsTheExactWireForm) {
    const struct {
        ordered_json value;
        std::string text;
    } cases[] = {
        {ordered_json{{"z", 1}, {"a", json::array({true, nullptr, 1.5})}}, R"({"z": 1, "a": [true, null, 1.5]})"},
        {ordered_json{{"name", "Caf\u00e9 \xF0\x9F\x98\x80"}}, R"({"name": "Caf\u00e9 \ud83d\ude00"})"},
        {ordered_json{{"path", "C:\\x\n\"q\"/"}}, R"({"path": "C:\\x\n\"q\"/"})"},
        {ordered_json{{"o", json::object()}, {"l", json::array()}}, R"({"o": {}, "l": []})"},
        {ordered_json{{"version_code", 100}}, R"({"version_code": 100})"},
    };
    for (const auto& c : cases) EXPECT_EQ(serialize_json_body(c.value), c.text);
    EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // Method, path, timestamp and body digest are joined by newlines, with none at the end.
    EXPECT_EQ(canonical_request_text("GET", "/api/client/x", "17", "ab"), "GET\n/api/client/x\n17\nab");
}

TEST(RequestSigning, SignedPathAndSafeEndpoints) {
    // An endpoint gets the /api/client prefix unless it already has it, and a query stays as
    // written, with %20 not decoded.
    EXPECT_EQ(APIClient::signed_path_for("/drivers/check-updates"), "/api/client/drivers/check-updates");
    EXPECT_EQ(APIClient::signed_path_for("/api/client/x?y=%20"), "/api/client/x?y=%20");

    // Two dots are refused only as a whole path segment: /a..b/c has them inside a longer name and
    // e=.. has them in the query, so both pass.
    for (const char* good : {"/add-machine", "/drivers/download/pkg_1.2.zip", "/a/b?c=d&e=..", "/a..b/c"})
        EXPECT_TRUE(is_safe_endpoint(good)) << good;
    // Besides plain dot segments, their percent-encoded form is refused, as are encoded slashes
    // and backslashes, doubled slashes, blanks and control characters. An endpoint has to start
    // with a single slash, which rules out full URLs and //host forms.
    for (const char* bad : {"", "drivers", "https://evil.example/x", "//evil.example/x", "/a//b", "/../secret", "/a/..",
                            "/a/%2e%2E/b", "/a/./b", "/a\\b", "/a%2fb", "/a%5Cb", "/a\nb", "/a b", "/a\x7f"})
        EXPECT_FALSE(is_safe_endpoint(bad)) << bad;
}

TEST(RequestSigning, ClockOffsetArithmetic) {
    // The offset is the server's time minus the midpoint of sending and receiving, rounded down:
    // (100 + 103) / 2 is 101.5, taken as 101, and 200 - 101 = 99.
    EXPECT_EQ(compute_clock_offset(100, 103, 200), 99);
    EXPECT_EQ(compute_clock_offset(100, 100, 100), 0);
    EXPECT_EQ(compute_clock_offset(100, 101, 50), -50);
    EXPECT_EQ(compute_clock_offset(100, 99, 100), 1);  // clock stepped back: moment rounds down to 99
}

// Follows a machine from its first contact. With no key_id in the store the enrolment goes out
// without X- headers; once the test has stored the id from the answer, the same client signs the
// next request without being built again.
TEST(ApiClientEnrolment, FirstEnrolmentIsUnsignedThenEveryRequestIsSigned) {
    BackendProcess backend;
    MemoryClientStore store;
    store.make_keys();
    APIClient client(backend.client_base(), store, backend.ca_bundle());

    const ordered_json payload = {
        {"public_key", *store.public_pem}, {"machine_uuid", std::string(64, '0')}, {"hostname", "pc"}};
    const auto enrolled = client.post(ApiPaths::ADD_MACHINE_ENDPOINT, payload);
    ASSERT_TRUE(enrolled.ok) << enrolled.body.dump();
    const std::string machine_id = enrolled.body["machine_id"];
    ASSERT_FALSE(machine_id.empty());

    auto first = requests_to(backend, "/api/client/add-machine");
    ASSERT_EQ(first.size(), 1u);
    // The recorded headers are compared as a whole, so a signing header sent too early would fail
    // here.
    EXPECT_EQ(first[0]["headers"], json({{"Content-Type", "application/json"}}));

    store.key_id = machine_id;
    const ordered_json check = {{"version_code", 100}};
    const auto update = client.post(ApiPaths::CHECK_APP_UPD_ENDPOINT, check, true);
    ASSERT_TRUE(update.ok) << update.body.dump();
    EXPECT_EQ(update.body["update_available"], false);

    auto signed_requests = requests_to(backend, "/api/client/check-update");
    ASSERT_EQ(signed_requests.size(), 1u);
    const auto& headers = signed_requests[0]["headers"];
    EXPECT_EQ(headers["X-Key-ID"], machine_id);
    EXPECT_EQ(headers["X-Signature"].get<std::string>().size(), 88u);
    // The digest has to be of the exact wire text, with the blank after the colon. A client that
    // hashed one form and sent another would not match.
    EXPECT_EQ(headers["X-Body-SHA256"], sha256_hex(R"({"version_code": 100})"));
    const long long stamp = std::stoll(headers["X-Timestamp"].get<std::string>());
    // This store has no clock offset set, so the stamp is the local time; the margin of two
    // seconds allows for the request's own duration.
    EXPECT_LE(std::llabs(stamp - static_cast<long long>(std::time(nullptr))), 2);

    // Enrolling again with the same key keeps the machine id.
    const auto again = client.post(ApiPaths::ADD_MACHINE_ENDPOINT, payload);
    ASSERT_TRUE(again.ok) << again.body.dump();
    EXPECT_EQ(again.body["machine_id"], machine_id);
}

// A key id with a private key that can't be opened does not stop the request. It goes out with
// X-Key-ID alone, the backend refuses it, and the reason is found in the log.
TEST_F(EnrolledClient, KeyIdWithoutUsableKeyGoesUnsignedAndIsRetriedNextTime) {
    const auto good_blob = store.private_blob;
    store.entropy = std::string(64, 'z');  // the stored blob no longer opens
    LogCapture log;
    const auto refused = client.post(ApiPaths::CHECK_APP_UPD_ENDPOINT, ordered_json{{"version_code", 1}});
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(error_of(refused), "Missing request signature");
    EXPECT_TRUE(log.contains("Failed to decrypt and load private key: ")) << log.text();
    auto sent = requests_to(backend, "/api/client/check-update");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["headers"].size(), 2u);  // X-Key-ID and Content-Type
    EXPECT_TRUE(sent[0]["headers"].contains("X-Key-ID"));

    store.entropy = test::TEST_ENTROPY;
    EXPECT_TRUE(client.post(ApiPaths::CHECK_APP_UPD_ENDPOINT, ordered_json{{"version_code", 1}}).ok);
    // One load failed and one succeeded. A failed load is therefore not remembered, and the client
    // recovers as soon as the key opens again, without a restart.
    EXPECT_EQ(store.private_key_loads, 2);
}

// Signing needs the stored clock offset. When reading it throws, the error is logged and not
// passed on, and the headers end after the key id.
TEST_F(EnrolledClient, OffsetReadFailureLogsAndSendsKeyIdAlone) {
    store.fail_offset_read = true;
    LogCapture log;
    const auto headers = client._build_headers(true, "GET", "/api/client/x", "");
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0].first, "X-Key-ID");
    EXPECT_TRUE(log.contains("[error] Failed to sign request: database is locked")) << log.text();
}

// The stored offset is added to the local clock, here three seconds back. The clock is read before
// and after the call because a second may tick over in between, so the stamp is held to a range
// and not to one value.
TEST_F(EnrolledClient, HeadersFollowTheStoredOffset) {
    store.clock_offset = -3;
    const long long before = static_cast<long long>(std::time(nullptr));
    const auto headers = client._build_headers(true, "GET", "/api/client/drivers/download/a", "");
    const long long after = static_cast<long long>(std::time(nullptr));
    // Content-Type is not among these four; it comes on top when a body is actually posted.
    ASSERT_EQ(headers.size(), 4u);
    EXPECT_EQ(headers[0].first, "X-Key-ID");
    EXPECT_EQ(headers[1].first, "X-Timestamp");
    EXPECT_EQ(headers[2].first, "X-Signature");
    EXPECT_EQ(headers[3].first, "X-Body-SHA256");
    const long long stamp = std::stoll(headers[1].second);
    EXPECT_GE(stamp, before - 3);
    EXPECT_LE(stamp, after - 3);
    EXPECT_EQ(headers[3].second, sha256_hex(""));
}

// The backend's clock runs 5000 seconds ahead. Enrolment still works, as it carries no timestamp,
// but a signed request stamped with local time is refused. After the sync the offset is about 5000
// and the same request passes.
TEST(ApiClientClock, SkewedServerClockIsMeasuredAndUsed) {
    BackendProcess backend({"--clock-skew", "5000"});
    MemoryClientStore store;
    store.make_keys();
    APIClient client(backend.client_base(), store, backend.ca_bundle());
    const auto enrolled =
        client.post(ApiPaths::ADD_MACHINE_ENDPOINT,
                    ordered_json{{"public_key", *store.public_pem}, {"machine_uuid", std::string(64, '1')}});
    ASSERT_TRUE(enrolled.ok);
    store.key_id = enrolled.body["machine_id"].get<std::string>();

    const auto stale = client.post(ApiPaths::CHECK_APP_UPD_ENDPOINT, ordered_json{{"version_code", 100}});
    EXPECT_EQ(error_of(stale), "Request timestamp outside the allowed window");

    client.sync_clock_offset();
    ASSERT_TRUE(store.clock_offset.has_value());
    // The offset is worked out in whole seconds, so it may be off by one.
    EXPECT_NEAR(static_cast<double>(*store.clock_offset), 5000.0, 1.0);
    EXPECT_TRUE(client.post(ApiPaths::CHECK_APP_UPD_ENDPOINT, ordered_json{{"version_code", 100}}).ok);
    // The time request goes out unsigned, which it has to: a client with a wrong clock could not
    // get a signed one accepted.
    EXPECT_TRUE(requests_to(backend, "/api/time")[0]["headers"].empty());
}

// The old offset of 42 must survive each kind of failed sync. An error status and a missing or
// null server_time are passed over silently; text that is no number, a body that is not JSON and
// JSON that is no object each leave a warning.
TEST(ApiClientClock, FailedSyncKeepsThePreviousOffset) {
    BackendProcess backend;
    MemoryClientStore store;
    store.clock_offset = 42;
    APIClient client(backend.client_base(), store, backend.ca_bundle());
    const struct {
        json fault;
        bool logged;
    } cases[] = {
        {{{"path", "/api/time"}, {"status", 500}, {"body", R"({"server_time": 1})"}}, false},
        {{{"path", "/api/time"}, {"status", 200}, {"body", R"({"other": 1})"}}, false},
        {{{"path", "/api/time"}, {"status", 200}, {"body", R"({"server_time": null})"}}, false},
        {{{"path", "/api/time"}, {"status", 200}, {"body", R"({"server_time": "soon"})"}}, true},
        {{{"path", "/api/time"}, {"status", 200}, {"body", "<html>"}}, true},
        {{{"path", "/api/time"}, {"status", 200}, {"body", "[1]"}}, true},
    };
    for (const auto& c : cases) {
        backend.arm_fault(c.fault);
        LogCapture log;
        client.sync_clock_offset();
        EXPECT_EQ(*store.clock_offset, 42) << c.fault.dump();
        EXPECT_EQ(log.contains("[warning] Clock offset sync failed, using previous offset: "), c.logged)
            << c.fault.dump();
    }
    // A number written as a string is accepted. Server time 1000 lies far before the local clock,
    // so the new offset is negative, which shows that 42 was replaced.
    backend.arm_fault({{"path", "/api/time"}, {"status", 200}, {"body", R"({"server_time": "1000"})"}});
    client.sync_clock_offset();
    EXPECT_LT(*store.clock_offset, 0);

    backend.stop();
    LogCapture log;
    client.sync_clock_offset();
    EXPECT_TRUE(log.contains("[warning] Clock offset sync failed, using previous offset: Server not reachable"))
        << log.text();
}

// The error text comes from "detail": the string itself, or the msg of the first entry in a list.
// A list that yields no msg gives "Request failed", and an answer without "detail" gives "HTTP"
// and the status. 200 and 201 count as success even when the body is not JSON, while 204 counts as
// a failure.
TEST_F(EnrolledClient, AnswersBecomeResultsWithThePartsTexts) {
    const std::string path = "/api/client/check-update";
    const struct {
        int status;
        std::string body;
        bool ok;
        std::string error;
    } cases[] = {
        {404, R"({"detail": "No such machine"})", false, "No such machine"},
        {422, R"({"detail": [{"msg": "field required"}, {"msg": "second"}]})", false, "field required"},
        {422, R"({"detail": []})", false, "Request failed"},
        {422, R"({"detail": [{}]})", false, "Request failed"},
        {422, R"({"detail": ["text"]})", false, "Request failed"},
        {404, "<html><body>Not Found</body></html>", false, "HTTP 404"},
        {401, R"({"message": "no"})", false, "HTTP 401"},
        {204, "", false, "HTTP 204"},
        {500, R"([1, 2])", false, "HTTP 500"},
        {201, "", true, ""},
        {200, "not json at all", true, ""},
    };
    for (const auto& c : cases) {
        backend.arm_fault({{"path", path}, {"status", c.status}, {"body", c.body}});
        const auto result = client.post(ApiPaths::CHECK_APP_UPD_ENDPOINT, ordered_json{{"version_code", 100}});
        EXPECT_EQ(result.ok, c.ok) << c.status << " " << c.body;
        if (c.ok) {
            // Callers can look up members after a success without a check, because an unreadable
            // body is replaced by an empty object.
            EXPECT_EQ(result.body, json::object());
        } else {
            EXPECT_EQ(error_of(result), c.error) << c.status << " " << c.body;
        }
    }
}

TEST_F(EnrolledClient, RateLimitAnswerStartsTheCooldown) {
    // "+3" with blanks around it reads as 3, 0 is raised to 1, and a huge number is cut to
    // MAX_RATE_LIMIT_COOLDOWN, all without a warning. A date or a fraction can't be read as whole
    // seconds, so it falls back to 30 and is logged.
    const struct {
        std::string retry_after;
        int cooldown;
        bool warns;
    } cases[] = {{"7", 7, false},   {" +3 ", 3, false},
                 {"0", 1, false},   {"Wed, 21 Oct 2037 07:28:00 GMT", 30, true},
                 {"1.5", 30, true}, {"999999999", APIClient::MAX_RATE_LIMIT_COOLDOWN, false}};
    for (const auto& c : cases) {
        // The cool-down is kept in the client, so a shared one would refuse the next row's request
        // before it was sent.
        APIClient fresh(backend.client_base(), store, backend.ca_bundle());
        backend.arm_fault({{"path", "/api/client/check-update"}, {"status", 429}, {"retry_after", c.retry_after}});
        LogCapture log;
        const auto limited = fresh.post(ApiPaths::CHECK_APP_UPD_ENDPOINT, ordered_json{{"version_code", 100}});
        EXPECT_EQ(error_of(limited), "Rate limit exceeded. Please wait before trying again.");
        EXPECT_TRUE(
            log.contains("[warning] Server returned 429. Cooling down for " + std::to_string(c.cooldown) + "s."))
            << log.text();
        EXPECT_EQ(log.contains("[warning] Unparseable Retry-After header: '" + c.retry_after + "'"), c.warns)
            << log.text();

        const size_t sent = backend.requests().size();
        const auto refused = fresh.get("/drivers/download/none");
        // N counts down from the cool-down; a slow machine may already be a second in.
        const std::string text = error_of(refused);
        EXPECT_TRUE(
            text == "Rate limit cooldown active. Please wait " + std::to_string(c.cooldown) + "s before retrying." ||
            text == "Rate limit cooldown active. Please wait " + std::to_string(c.cooldown - 1) + "s before retrying.")
            << text;
        // get_stream has no ApiResult to carry an error, so the cool-down is reported as an
        // exception.
        EXPECT_THROW(fresh.get_stream("/drivers/download/none"), ApiError);
        EXPECT_EQ(backend.requests().size(), sent);  // nothing went out
    }
}

TEST_F(EnrolledClient, CooldownCountsDownAndEnds) {
    // The client's own clock, from where it stands now, moved on by the case.
    double now = std::floor(monotonic_seconds()) + 1.0;
    client.set_clock([&now] { return now; });
    backend.arm_fault({{"path", "/api/client/check-update"}, {"status", 429}, {"retry_after", "2"}});
    client.post(ApiPaths::CHECK_APP_UPD_ENDPOINT, ordered_json{{"version_code", 100}});
    now += 0.25;
    // The remaining time is rounded up: 1.75 s left reads as 2s, and 0.75 s left as 1s. At exactly
    // 2.0 s the cool-down is over and the request goes out.
    EXPECT_EQ(error_of(client.get("/x")), "Rate limit cooldown active. Please wait 2s before retrying.");
    now += 1.0;
    EXPECT_EQ(error_of(client.get("/x")), "Rate limit cooldown active. Please wait 1s before retrying.");
    now += 0.75;  // the two seconds are over
    EXPECT_TRUE(client.post(ApiPaths::CHECK_APP_UPD_ENDPOINT, ordered_json{{"version_code", 100}}).ok);
}

// A GET is tried three times in all, with the second attempt at once and the third about a second
// later. When all three fail, the caller gets "Request failed". A POST is sent once, since
// repeating it could carry out its effect twice, and its answer's own text is passed on.
TEST_F(EnrolledClient, GatewayErrorsAreRetriedForGetOnly) {
    const std::string target = "/api/client/drivers/download/none";
    backend.arm_fault({{"path", target}, {"status", 503}, {"count", 3}});
    const auto failed = client.get("/drivers/download/none");
    EXPECT_EQ(error_of(failed), "Request failed");
    const auto attempts = requests_to(backend, target);
    ASSERT_EQ(attempts.size(), 3u);
    const double first_gap = attempts[1]["time"].get<double>() - attempts[0]["time"].get<double>();
    const double second_gap = attempts[2]["time"].get<double>() - attempts[1]["time"].get<double>();
    EXPECT_LT(first_gap, 0.9);  // no pause before the first retry
    EXPECT_GE(second_gap, 0.95);

    // Two failures then the real answer: the caller sees only the last attempt.
    backend.arm_fault({{"path", target}, {"status", 502}, {"count", 2}});
    EXPECT_EQ(error_of(client.get("/drivers/download/none")), "Package not found");

    backend.arm_fault(
        {{"path", "/api/client/check-update"}, {"status", 503}, {"count", 3}, {"body", R"({"detail": "busy"})"}});
    EXPECT_EQ(error_of(client.post(ApiPaths::CHECK_APP_UPD_ENDPOINT, ordered_json{{"version_code", 1}})), "busy");
    EXPECT_EQ(requests_to(backend, "/api/client/check-update").size(), 1u);
}

// A Retry-After of one second is waited out before both retries, so the call takes about two
// seconds; 1900 ms leaves a little room for timer rounding. When the third answer is also a 429,
// the caller gets the rate limit text.
TEST_F(EnrolledClient, GetWithRetryAfterWaitsAndHandsOnTheLast429) {
    const std::string target = "/api/client/drivers/download/none";
    backend.arm_fault({{"path", target}, {"status", 429}, {"retry_after", "1"}, {"count", 3}});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(error_of(client.get("/drivers/download/none")), "Rate limit exceeded. Please wait before trying again.");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1900));
    EXPECT_EQ(requests_to(backend, target).size(), 3u);
}

// A wait of an hour would block the caller, so the first 503 is final even though the fault would
// serve two more.
TEST_F(EnrolledClient, RetryAfterLongerThanTheReadTimeOutIsNotWaited) {
    const std::string target = "/api/client/drivers/download/none";
    backend.arm_fault({{"path", target}, {"status", 503}, {"retry_after", "3600"}, {"count", 3}});
    EXPECT_FALSE(client.get("/drivers/download/none").ok);
    EXPECT_EQ(requests_to(backend, target).size(), 1u);
}

TEST_F(EnrolledClient, ThrottleSpacesRequestStartsButNotTheHealthProbe) {
    // A client of its own has sent nothing yet, so the first request passes the
    // throttle at once. A wide spacing keeps the test's margins far above scheduling noise.
    APIClient spaced{backend.client_base(), store, backend.ca_bundle()};
    spaced.set_min_request_interval(2.0);
    // Wall-clock time is used here because it is compared with the times the backend records; the
    // probe's duration below is taken from the steady clock.
    const double asked = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::thread a([&] { spaced.post(ApiPaths::CHECK_APP_UPD_ENDPOINT, ordered_json{{"version_code", 1}}); });
    std::thread b([&] { spaced.post(ApiPaths::CHECK_APP_UPD_ENDPOINT, ordered_json{{"version_code", 2}}); });
    std::thread probe([&] {
        // Once one request has passed the throttle, the other is held in it.
        EXPECT_TRUE(test::wait_for([&] { return !requests_to(backend, "/api/client/check-update").empty(); },
                                   std::chrono::seconds(10), std::chrono::milliseconds(5)));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(spaced.is_server_reachable());
        // The limit is below the spacing of two seconds, so a probe that had to queue in the
        // throttle would fail here.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    });
    a.join();
    b.join();
    probe.join();
    const auto sent = requests_to(backend, "/api/client/check-update");
    ASSERT_EQ(sent.size(), 2u);
    // The server's clock is this machine's. The later request passed the throttle
    // two seconds after the first, which passed no earlier than it was asked for;
    // when each reached the server also holds its signing and connection.
    const double later = std::max(sent[0]["time"].get<double>(), sent[1]["time"].get<double>());
    EXPECT_GE(later - asked, 2.0);
}

// Six threads post and probe through one client, 15 rounds each, and every call has to succeed: 6
// * 15 * 2 = 180. A race on shared state such as the connection or the loaded key would tend to
// show as a failed call.
TEST_F(EnrolledClient, ManyThreadsShareOneClient) {
    std::vector<std::thread> threads;
    std::atomic<int> ok{0};
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 15; ++i) {
                const json data = {{"version_code", t * 100 + i}};  // any JSON value converts
                ok += client.post(ApiPaths::CHECK_APP_UPD_ENDPOINT, data).ok;
                ok += client.is_server_reachable();
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(ok.load(), 6 * 15 * 2);
}

// A plain number sets the time-out in one value, and a pair gives connect and read seconds. With
// {5, 1} a byte every 2.5 s is too slow. With {1, 2} the bytes come in time but the answer as a
// whole is still cut off. The 40 MiB answer, the short one and the redirects to another origin all
// end as "Request failed".
TEST_F(EnrolledClient, BadAnswersEndInClearErrors) {
    const std::string path = "/api/client/check-update";
    const struct {
        json fault;
        Timeout timeout;
        bool ok;
        std::string error;
    } cases[] = {
        {{{"mode", "garbage"}}, 10, true, ""},
        {{{"mode", "empty"}}, 10, true, ""},
        {{{"mode", "huge"}, {"size", 40 << 20}}, 10, false, "Request failed"},
        {{{"mode", "drip"}, {"interval_ms", 2500}}, {5, 1}, false, "Request timed out"},
        // Each byte comes within the read time-out; the whole answer never does.
        {{{"mode", "drip"}, {"interval_ms", 100}}, {1, 2}, false, "Request timed out"},
        {{{"mode", "delay"}, {"delay_ms", 2500}}, {5, 1}, false, "Request timed out"},
        {{{"mode", "short"}}, 10, false, "Request failed"},
        {{{"mode", "redirect"}, {"location", "https://localhost:1/elsewhere"}}, 10, false, "Request failed"},
        {{{"mode", "redirect"}, {"status", 307}, {"location", "http://127.0.0.1:1/api/client/check-update"}},
         10,
         false,
         "Request failed"},
    };
    // Each row is copied because the path is added to its fault before it is armed.
    for (auto c : cases) {
        c.fault["path"] = path;
        backend.arm_fault(c.fault);
        const auto start = std::chrono::steady_clock::now();
        const auto result =
            client.post(ApiPaths::CHECK_APP_UPD_ENDPOINT, ordered_json{{"version_code", 1}}, true, c.timeout);
        EXPECT_EQ(result.ok, c.ok) << c.fault.dump() << result.body.dump();
        if (!c.ok) {
            EXPECT_EQ(error_of(result), c.error) << c.fault.dump();
        } else {
            // The flag keeps an unreadable answer apart from a real {}, which would have the same
            // body.
            EXPECT_TRUE(result.body_not_json) << c.fault.dump();
            EXPECT_EQ(result.body, json::object());
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6)) << c.fault.dump();
    }
    // The path has a dot segment, so it does not pass as an endpoint and the call fails with the
    // general text.
    EXPECT_EQ(error_of(client.get("/../api/health")), "Request failed");
}

// An answer that was accepted but is no object is turned into a failure, also when the body is {}
// only because the text could not be parsed (the third member is set). An answer that already
// failed keeps its own error.
TEST(RequireJsonObject, AnAcceptedAnswerThatIsNoObjectIsAnInvalidAnswer) {
    const struct {
        ApiResult result;
        bool ok;
        json body;
    } cases[] = {
        {{true, {{"status", "success"}}}, true, {{"status", "success"}}},
        {{true, json::object()}, true, json::object()},
        {{true, json::object(), true}, false, {{"error", "Invalid response from server"}}},
        {{true, json::array()}, false, {{"error", "Invalid response from server"}}},
        {{true, "text"}, false, {{"error", "Invalid response from server"}}},
        {{false, {{"error", "Server not reachable"}}}, false, {{"error", "Server not reachable"}}},
    };
    for (const auto& c : cases) {
        test::LogCapture log;
        const ApiResult out = require_json_object(c.result, "/check-update");
        EXPECT_EQ(out.ok, c.ok) << c.result.body.dump();
        EXPECT_EQ(out.body, c.body) << c.result.body.dump();
        // The warning belongs to the rows where a success becomes a failure; an existing failure
        // passes through without a log line.
        EXPECT_EQ(log.contains("[warning] The answer to /check-update is not a JSON object"), c.result.ok && !c.ok);
    }
}

// A relative location stays on the backend and is followed, so the probe succeeds through
// /api/time. The same health path on another port is another origin and counts as not reachable,
// as does a status of 500.
TEST_F(EnrolledClient, SameOriginRedirectIsFollowed) {
    backend.arm_fault({{"path", "/api/health"}, {"mode", "redirect"}, {"location", "/api/time"}});
    EXPECT_TRUE(client.is_server_reachable());
    backend.arm_fault({{"path", "/api/health"}, {"mode", "redirect"}, {"location", "https://localhost:1/api/health"}});
    EXPECT_FALSE(client.is_server_reachable());
    backend.arm_fault({{"path", "/api/health"}, {"status", 500}, {"count", 3}});
    EXPECT_FALSE(client.is_server_reachable());
}

// The answer is held for 20 seconds, so the upload is still open when the other thread calls
// abort. The call has to return soon after with "Request canceled".
TEST_F(EnrolledClient, AbortEndsATransferInFlightAndRefusesLaterOnes) {
    backend.arm_fault({{"path", "/api/client/crash-reports"}, {"mode", "delay"}, {"delay_ms", 20000}});
    std::thread stopper([&] {
        // In flight: the backend holds the upload it has received.
        EXPECT_TRUE(test::wait_for([&] { return !requests_to(backend, "/api/client/crash-reports").empty(); },
                                   std::chrono::seconds(10), std::chrono::milliseconds(5)));
        client.abort();
    });
    const auto start = std::chrono::steady_clock::now();
    const auto result = client.post_file(ApiPaths::CRASH_REPORT_UPLOAD_ENDPOINT, "crash_report.zip", "PK");
    const auto took = std::chrono::steady_clock::now() - start;
    stopper.join();
    EXPECT_EQ(error_of(result), "Request canceled");
    EXPECT_LT(took, std::chrono::seconds(5));  // far below the 300 s read time-out, and not retried
    EXPECT_EQ(requests_to(backend, "/api/client/crash-reports").size(), 1u);

    // Aborting is lasting: later uploads and probes on this client are refused, and the count
    // below stays at 1 because nothing is sent for them.
    EXPECT_EQ(error_of(client.post_file(ApiPaths::CRASH_REPORT_UPLOAD_ENDPOINT, "crash_report.zip", "PK")),
              "Request canceled");
    EXPECT_FALSE(client.is_server_reachable());
    EXPECT_EQ(requests_to(backend, "/api/client/crash-reports").size(), 1u);
}

// Each backend comes with its own CA bundle, so trusting the other one's makes verification fail
// although the server is up. Stopping that other backend then gives an address with a closed port,
// which must be reported as not reachable and not as a certificate error.
TEST(ApiClientTransport, UntrustedCertificateAndClosedPort) {
    BackendProcess backend;
    BackendProcess other;
    MemoryClientStore store;
    APIClient wrong_trust(backend.client_base(), store, other.ca_bundle());
    LogCapture log;
    EXPECT_EQ(error_of(wrong_trust.post("/add-machine", ordered_json::object())),
              "TLS/SSL Certificate verification failed");
    // The user sees the short text; the log says which address and why.
    EXPECT_TRUE(log.contains("[error] TLS/SSL Certificate verification failed for " + backend.client_base() +
                             "/add-machine: SSL certificate problem"))
        << log.text();
    EXPECT_FALSE(wrong_trust.is_server_reachable());
    APIClient system_trust(backend.client_base(), store, "");
    EXPECT_EQ(error_of(system_trust.get("/x")), "TLS/SSL Certificate verification failed");
    try {
        wrong_trust.get_stream("/drivers/download/x");
        ADD_FAILURE() << "no error";
    } catch (const ApiError& error) {
        // rfind from position 0 tests for a prefix, as the exception's text may go on with details
        // after the short message.
        EXPECT_EQ(std::string(error.what()).rfind("TLS/SSL Certificate verification failed", 0), 0u) << error.what();
    }

    // The address is taken before the stop, while the process that owns the port is still running.
    const std::string closed = other.client_base();
    other.stop();
    APIClient nobody(closed, store, backend.ca_bundle());
    EXPECT_EQ(error_of(nobody.post("/add-machine", ordered_json::object())), "Server not reachable");
    EXPECT_FALSE(nobody.is_server_reachable());
}

// A loopback port that listens and never answers; `base` is a client base on it.
struct SilentListener {
    SilentListener() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The address starts zeroed, so the port is 0 and the system picks a free one; getsockname
        // below then reads which.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Set only if both calls worked. The constructor can't fail a test by itself, so users
        // check bound first. Once listen succeeds, the kernel completes connections without an
        // accept.
        bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 8) == 0;
        socklen_t size = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
        base = "https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/api/client";
    }
    ~SilentListener() { ::close(fd); }
    int fd = -1;
    bool bound = false;
    std::string base;
};

// The start-up probe against a server that takes the connection and never
// answers: one attempt, given up within the probe's time-out.
TEST(ApiClientTransport, HealthProbeMakesOneAttemptAgainstASilentServer) {
    SilentListener listener;
    ASSERT_TRUE(listener.bound);
    std::atomic<int> accepted{0};
    std::vector<int> held;
    // Counts the connections and keeps each one open. Closing a peer would end the client's
    // handshake with an error, and the probe would no longer be facing a silent server.
    std::thread acceptor([&] {
        for (;;) {
            const int peer = ::accept(listener.fd, nullptr, nullptr);
            // Shutting the listener down below makes accept fail, which is the way out of this
            // loop.
            if (peer < 0) return;
            ++accepted;
            held.push_back(peer);
        }
    });
    MemoryClientStore store;
    APIClient client(listener.base, store, "");
    EXPECT_FALSE(client.is_server_reachable());
    EXPECT_EQ(accepted.load(), 1);
    ::shutdown(listener.fd, SHUT_RDWR);
    // The thread has to be finished before held is read and before the listener closes its
    // descriptor.
    acceptor.join();
    for (int fd : held) ::close(fd);
}

TEST(ApiClientTransport, ServerThatNeverAnswersTheHandshakeTimesOut) {
    // Listens but never accepts: the connection opens, the TLS handshake never ends.
    SilentListener listener;
    ASSERT_TRUE(listener.bound);
    const std::string base = listener.base;

    MemoryClientStore store;
    APIClient client(base, store, "");
    const auto start = std::chrono::steady_clock::now();
    // The third argument leaves the request unsigned and the last sets a time-out of one second,
    // which has to cover the TLS handshake too, as no HTTP exchange ever starts.
    EXPECT_EQ(error_of(client.post("/add-machine", ordered_json::object(), false, 1)), "Request timed out");
    // The call ends within its connect and read time-outs, retries included.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
}

}  // namespace
}  // namespace quorvane
