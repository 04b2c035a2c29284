#pragma once
// The one HTTPS client of the backend: throttle and rate-limit cool-down, signed
// requests, retries, streamed downloads and file upload. Shared across threads.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/client_store.h"
#include "core/request_signing.h"

namespace quorvane {

struct ApiResult {
    bool ok = false;
    nlohmann::json body;  // the answer, or {"error": text}
    // An answer of 200 or 201 whose body is no JSON; `body` is then an empty object.
    bool body_not_json = false;
};

inline constexpr const char* TEXT_INVALID_ANSWER = "Invalid response from server";

// For a call whose answer must be a JSON object: an accepted answer that is none
// is a failure with TEXT_INVALID_ANSWER, logged with the endpoint it came from.
ApiResult require_json_object(ApiResult result, const std::string& endpoint);

// Seconds to connect, and the longest wait for the next piece of the answer.
struct Timeout {
    double connect;
    double read;
    Timeout(double both) : connect(both), read(both) {}  // NOLINT: a single number means both
    Timeout(double connect_s, double read_s) : connect(connect_s), read(read_s) {}
};

// Raised by get_stream; `status` is the HTTP status, 0 when there was no answer.
class ApiError : public std::runtime_error {
public:
    ApiError(const std::string& text, long status = 0) : std::runtime_error(text), status_(status) {}
    long status() const { return status_; }

private:
    long status_;
};

class HttpSession;
class HttpTransfer;
struct HttpRequest;

// An answer whose body is read piece by piece; closed when destroyed. It must not
// outlive the client that opened it.
class ApiStream {
public:
    ~ApiStream();
    ApiStream(const ApiStream&) = delete;
    ApiStream& operator=(const ApiStream&) = delete;

    long status() const;
    // Response header by lower-case name ("content-length"); empty when absent.
    std::string header(const std::string& name) const;
    // Up to `size` bytes; 0 at the end of the body. Raises ApiError on a transport failure.
    size_t read(char* buffer, size_t size);
    void close();

private:
    friend class APIClient;
    explicit ApiStream(std::unique_ptr<HttpTransfer> transfer);
    std::unique_ptr<HttpTransfer> transfer_;
};

class APIClient {
public:
    static constexpr double MIN_REQUEST_INTERVAL = 0.2;
    static constexpr int DEFAULT_RATE_LIMIT_COOLDOWN = 30;
    // The longest cool-down a Retry-After may ask for: one answer must not
    // block every call until the program restarts.
    static constexpr int MAX_RATE_LIMIT_COOLDOWN = 300;

    // `ca_bundle`: extra trusted certificates (PEM file); empty trusts the system roots.
    // Verification is never switched off.
    APIClient(std::string base_url, ClientStore& database, std::string ca_bundle = default_ca_bundle());
    ~APIClient();
    APIClient(const APIClient&) = delete;
    APIClient& operator=(const APIClient&) = delete;

    ApiResult get(const std::string& endpoint, bool require_auth = false);
    ApiResult post(const std::string& endpoint, const nlohmann::ordered_json& data, bool require_auth = false,
                   Timeout timeout = 10);
    std::unique_ptr<ApiStream> get_stream(const std::string& endpoint, bool require_auth = true,
                                          Timeout timeout = {10, 300});
    ApiResult post_file(const std::string& endpoint, const std::string& filename, const std::string& file_bytes,
                        const std::string& content_type = "application/zip", bool require_auth = true,
                        Timeout timeout = {10, 300});
    // A plain file fetch of an absolute http(s) address on this client's session and
    // TLS trust: unsigned, outside the throttle, one attempt, redirects followed to any
    // web host. Raises ApiError with a description (never the address) when it cannot be
    // sent or the answer is 400 or above.
    std::unique_ptr<ApiStream> open_file_download(const std::string& url, Timeout timeout = {10, 300});
    bool is_server_reachable();
    void sync_clock_offset();
    // Ends every request of this client in flight and refuses later ones with
    // "Request canceled"; for the owner of a worker that is being stopped.
    void abort();

    const std::string& base_url() const { return base_url_; }
    ClientStore& database() { return database_; }
    // The TLS trust in use, for downloads made outside this client.
    const std::string& ca_bundle() const { return ca_bundle_; }

    // QRVN_CA_BUNDLE when set, else empty.
    static std::string default_ca_bundle();
    // Benchmarks only: spacing between request starts in seconds.
    void set_min_request_interval(double seconds) { min_interval_ = seconds; }
    // The monotonic clock (in seconds) the cool-down and the request spacing read;
    // tests move a clock of their own on instead of waiting.
    void set_clock(std::function<double()> seconds) { clock_ = std::move(seconds); }
    // The wall clock (Unix seconds) that dates signatures and measures the clock offset;
    // tests move it on where two equal requests would otherwise share a signature.
    void set_wall_clock(std::function<long long()> unix_seconds) { wall_clock_ = std::move(unix_seconds); }

    // The pieces of a request, visible for tests.
    HeaderList _build_headers(bool require_auth, const std::string& method, const std::string& signed_path,
                              const std::string& body);
    static std::string signed_path_for(const std::string& endpoint);

private:
    std::optional<std::string> _throttle();
    void _register_rate_limit_response(const std::string& retry_after);
    ApiResult _request(const std::string& method, const std::string& endpoint, const std::string* body,
                       Timeout timeout);
    // A signed request to `endpoint` under the base, after the throttle and the path check;
    // the refusal text when either stops it.
    std::optional<std::string> _prepare(HttpRequest& request, const std::string& method, const std::string& endpoint,
                                        const std::string& body, Timeout timeout, bool require_auth);
    ApiResult _answer_of(HttpRequest request);
    // An unsigned GET of a service point beside the client interface (health, time).
    std::unique_ptr<HttpTransfer> _open_service_point(const std::string& point, Timeout timeout);
    ApiResult result_of(long status, const std::string& body, const std::string& retry_after);
    std::string server_url(const std::string& point) const;

    std::string base_url_;
    ClientStore& database_;
    std::string ca_bundle_;
    std::unique_ptr<HttpSession> session_;
    std::mutex throttle_lock_;
    double last_request_time_ = 0.0;
    double blocked_until_ = 0.0;
    double min_interval_ = MIN_REQUEST_INTERVAL;
    std::function<double()> clock_;
    std::function<long long()> wall_clock_;
    std::atomic<bool> aborted_{false};
};

// True when `endpoint` is a plain path that stays under the client base:
// leading "/", no scheme or "//", no "." or ".." segment, no backslash, no control characters.
bool is_safe_endpoint(const std::string& endpoint);

}  // namespace quorvane
