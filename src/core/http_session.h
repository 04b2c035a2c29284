#pragma once
// libcurl underneath the backend client: a pool of connection caches shared by
// all threads (each used by one transfer at a time), the retry policy and
// same-origin redirects. Internal to the client.

#include <curl/curl.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/api_client.h"

namespace quorvane {

enum class HttpFailure { None, Tls, Timeout, Connection, Other, Aborted };

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::string body;
    HeaderList headers;
    Timeout timeout{10};
    bool multipart = false;
    std::string file_name, file_type;  // the one "file" part; its bytes are `body`
    size_t max_buffered_body = 0;      // 0: no limit (streams)
    // Checked in the progress callback: once set, the transfer ends at once.
    const std::atomic<bool>* abort = nullptr;
    int max_retries = 2;
    // Signed requests stay on their origin; a plain file fetch may be sent on to any http(s) host.
    bool same_origin_redirects = true;
    // Seconds the whole call (every attempt and wait) may take; 0: no limit.
    // A server that drips its answer under the read time-out ends here.
    double overall_timeout = 0;
    double deadline = 0;  // monotonic seconds, set by the session from overall_timeout
};

class HttpSession;

// One attempt: opened until the response headers are in, then read on demand.
class HttpTransfer {
public:
    HttpTransfer(HttpSession& session, const HttpRequest& request);
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    void open();
    size_t read(char* out, size_t size);  // 0 at the end or after a failure
    bool read_all(std::string& out);      // false on a failure (see failure())

    HttpFailure failure() const { return failure_; }
    bool body_too_large() const { return body_too_large_; }  // the answer passed max_buffered_body
    const std::string& failure_detail() const { return failure_detail_; }
    bool reached_server() const;  // the request went out (connection and TLS done)
    bool headers_received() const { return headers_done_; }
    long status() const { return status_; }
    const std::string& reason() const { return reason_; }
    std::string header(const std::string& lower_name) const;
    std::string redirect_url() const;
    void fail(HttpFailure failure, const std::string& detail);

private:
    friend class HttpSession;
    static size_t on_body(char* data, size_t size, size_t count, void* self);
    static size_t on_header(char* data, size_t size, size_t count, void* self);
    static int on_progress(void* self, curl_off_t, curl_off_t now_down, curl_off_t, curl_off_t now_up);
    void pump();
    void finish(CURLcode code);

    HttpSession& session_;
    HttpRequest request_;
    CURL* easy_ = nullptr;
    CURLM* multi_ = nullptr;
    curl_slist* header_list_ = nullptr;
    curl_mime* mime_ = nullptr;
    char error_buffer_[CURL_ERROR_SIZE] = {};

    std::string buffer_;
    size_t buffer_offset_ = 0;
    bool paused_ = false;
    bool headers_done_ = false;
    bool done_ = false;
    bool body_too_large_ = false;
    bool read_timed_out_ = false;
    bool deadline_passed_ = false;
    bool aborted_ = false;
    long status_ = 0;
    std::string reason_;
    std::map<std::string, std::string> headers_;
    double last_activity_ = 0;
    curl_off_t last_down_ = -1, last_up_ = -1;
    HttpFailure failure_ = HttpFailure::None;
    std::string failure_detail_;
};

class HttpSession {
public:
    explicit HttpSession(std::string ca_bundle);
    ~HttpSession();

    // Sends with the retry policy; the result is open (headers read) or carries a failure.
    // A failed TLS verification is logged with libcurl's text.
    std::unique_ptr<HttpTransfer> open(HttpRequest request);

    const std::string& ca_bundle() const { return ca_bundle_; }
    // A connection cache for one transfer; given back when the transfer ends.
    CURLM* acquire_cache();
    void release_cache(CURLM* cache);

private:
    std::unique_ptr<HttpTransfer> open_with_retries(HttpRequest request);

    std::string ca_bundle_;
    std::mutex pool_mutex_;
    std::vector<CURLM*> idle_caches_;
};

double monotonic_seconds();

// An absolute http or https address with a host (no scheme is guessed).
bool is_web_address(const std::string& url);

}  // namespace quorvane
