#include "core/http_session.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "base/text.h"

namespace quorvane {
namespace {

constexpr int MAX_REDIRECTS = 30;
constexpr double BACKOFF_FACTOR = 0.5;
constexpr size_t STREAM_BUFFER_LIMIT = 1 << 20;
constexpr size_t MAX_IDLE_CACHES = 8;

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

HttpFailure classify(CURLcode code) {
    switch (code) {
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_USE_SSL_FAILED:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
            return HttpFailure::Tls;
        case CURLE_OPERATION_TIMEDOUT:
            return HttpFailure::Timeout;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
            return HttpFailure::Connection;
        default:
            return HttpFailure::Other;
    }
}

struct Origin {
    std::string scheme, host, port;
    bool operator==(const Origin&) const = default;
};

std::optional<Origin> origin_of(const std::string& url) {
    CURLU* handle = curl_url();
    std::optional<Origin> result;
    if (handle && curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char *scheme = nullptr, *host = nullptr, *port = nullptr;
        if (curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
            curl_url_get(handle, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK)
            result = Origin{lower(scheme), lower(host), port};
        curl_free(scheme);
        curl_free(host);
        curl_free(port);
    }
    curl_url_cleanup(handle);
    return result;
}

// Wait asked for by Retry-After: seconds or an HTTP date; none when unreadable.
std::optional<double> retry_after_wait(const std::string& value) {
    const std::string text = trimmed(value);
    if (text.empty()) return std::nullopt;
    if (std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return static_cast<double>(std::stoll(text.substr(0, 9)));
    const time_t when = curl_getdate(text.c_str(), nullptr);
    if (when < 0) return std::nullopt;
    return std::max(0.0, static_cast<double>(when - std::time(nullptr)));
}

double backoff(int retry_number) {
    if (retry_number <= 1) return 0.0;
    return BACKOFF_FACTOR * static_cast<double>(1 << (retry_number - 1));
}

void sleep_seconds(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace

double monotonic_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool is_web_address(const std::string& url) {
    const auto origin = origin_of(url);
    return origin && !origin->host.empty() && (origin->scheme == "http" || origin->scheme == "https");
}

HttpTransfer::HttpTransfer(HttpSession& session, const HttpRequest& request) : session_(session), request_(request) {
    easy_ = curl_easy_init();
    multi_ = session_.acquire_cache();
    if (!easy_ || !multi_) {
        fail(HttpFailure::Other, "cannot create an HTTP handle");
        return;
    }
    curl_easy_setopt(easy_, CURLOPT_URL, request_.url.c_str());
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, error_buffer_);
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!session_.ca_bundle().empty()) curl_easy_setopt(easy_, CURLOPT_CAINFO, session_.ca_bundle().c_str());
    curl_easy_setopt(easy_, CURLOPT_USERAGENT, "Quorvane/1.0.0");
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request_.timeout.connect * 1000));
    curl_easy_setopt(easy_, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &HttpTransfer::on_body);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &HttpTransfer::on_header);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &HttpTransfer::on_progress);
    curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy_, CURLOPT_PRIVATE, this);

    for (const auto& [name, value] : request_.headers)
        header_list_ = curl_slist_append(header_list_, (name + ": " + value).c_str());
    // No 100-continue round trip before a body.
    header_list_ = curl_slist_append(header_list_, "Expect:");
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, header_list_);

    if (request_.method == "GET") {
        curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
    } else if (request_.multipart) {
        mime_ = curl_mime_init(easy_);
        curl_mimepart* part = curl_mime_addpart(mime_);
        curl_mime_name(part, "file");
        curl_mime_filename(part, request_.file_name.c_str());
        curl_mime_type(part, request_.file_type.c_str());
        curl_mime_data(part, request_.body.data(), request_.body.size());
        curl_easy_setopt(easy_, CURLOPT_MIMEPOST, mime_);
    } else {
        curl_easy_setopt(easy_, CURLOPT_POST, 1L);
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, request_.body.data());
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.body.size()));
        if (request_.method != "POST") curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, request_.method.c_str());
    }
    last_activity_ = monotonic_seconds();
    curl_multi_add_handle(multi_, easy_);
}

HttpTransfer::~HttpTransfer() {
    if (multi_ && easy_) curl_multi_remove_handle(multi_, easy_);
    if (easy_) curl_easy_cleanup(easy_);
    if (mime_) curl_mime_free(mime_);
    curl_slist_free_all(header_list_);
    if (multi_) session_.release_cache(multi_);
}

void HttpTransfer::fail(HttpFailure failure, const std::string& detail) {
    if (failure_ == HttpFailure::None) {
        failure_ = failure;
        failure_detail_ = detail;
    }
    done_ = true;
}

size_t HttpTransfer::on_body(char* data, size_t size, size_t count, void* self_ptr) {
    auto* self = static_cast<HttpTransfer*>(self_ptr);
    const size_t n = size * count;
    self->last_activity_ = monotonic_seconds();
    if (self->request_.max_buffered_body && self->buffer_.size() + n > self->request_.max_buffered_body) {
        self->body_too_large_ = true;
        return 0;
    }
    if (!self->request_.max_buffered_body && self->buffer_.size() - self->buffer_offset_ >= STREAM_BUFFER_LIMIT) {
        self->paused_ = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    self->buffer_.append(data, n);
    return n;
}

size_t HttpTransfer::on_header(char* data, size_t size, size_t count, void* self_ptr) {
    auto* self = static_cast<HttpTransfer*>(self_ptr);
    const size_t n = size * count;
    const std::string line(data, n);
    self->last_activity_ = monotonic_seconds();
    if (line.rfind("HTTP/", 0) == 0) {
        // A new response (after an interim one) starts its headers afresh.
        self->headers_.clear();
        const auto first = line.find(' ');
        const auto second = first == std::string::npos ? std::string::npos : line.find(' ', first + 1);
        self->reason_ = second == std::string::npos ? std::string() : trimmed(line.substr(second + 1));
        self->status_ = first == std::string::npos ? 0 : std::atol(line.c_str() + first + 1);
    } else if (line == "\r\n" || line == "\n") {
        if (self->status_ >= 200) self->headers_done_ = true;
    } else if (const auto colon = line.find(':'); colon != std::string::npos) {
        self->headers_[lower(trimmed(line.substr(0, colon)))] = trimmed(line.substr(colon + 1));
    }
    return n;
}

int HttpTransfer::on_progress(void* self_ptr, curl_off_t, curl_off_t now_down, curl_off_t, curl_off_t now_up) {
    auto* self = static_cast<HttpTransfer*>(self_ptr);
    if (self->request_.abort && self->request_.abort->load()) {
        self->aborted_ = true;
        return 1;
    }
    const double now = monotonic_seconds();
    if (self->request_.deadline > 0 && now > self->request_.deadline) {
        self->deadline_passed_ = true;
        return 1;
    }
    if (!self->reached_server() || self->paused_) {
        // Connecting is bounded by the connect time-out; a paused stream waits for its reader.
        self->last_activity_ = now;
        return 0;
    }
    if (now_down != self->last_down_ || now_up != self->last_up_) {
        self->last_down_ = now_down;
        self->last_up_ = now_up;
        self->last_activity_ = now;
        return 0;
    }
    if (now - self->last_activity_ > self->request_.timeout.read) {
        self->read_timed_out_ = true;
        return 1;
    }
    return 0;
}

bool HttpTransfer::reached_server() const {
    curl_off_t pretransfer = 0;
    return easy_ && curl_easy_getinfo(easy_, CURLINFO_PRETRANSFER_TIME_T, &pretransfer) == CURLE_OK && pretransfer > 0;
}

void HttpTransfer::finish(CURLcode code) {
    done_ = true;
    if (code == CURLE_OK) return;
    if (aborted_) return fail(HttpFailure::Aborted, "aborted by its owner");
    if (read_timed_out_) return fail(HttpFailure::Timeout, "no data within the read time-out");
    if (deadline_passed_) return fail(HttpFailure::Timeout, "no complete answer within the call's time limit");
    if (body_too_large_) return fail(HttpFailure::Other, "answer too large");
    fail(classify(code), error_buffer_[0] ? std::string(error_buffer_) : curl_easy_strerror(code));
}

void HttpTransfer::pump() {
    if (done_) return;
    if (paused_) {
        paused_ = false;
        curl_easy_pause(easy_, CURLPAUSE_CONT);
    }
    int running = 0;
    if (curl_multi_perform(multi_, &running) != CURLM_OK) return fail(HttpFailure::Other, "transfer failed");
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy_) finish(message->data.result);
    }
    if (!done_ && running > 0 && !paused_) curl_multi_poll(multi_, nullptr, 0, 100, nullptr);
}

void HttpTransfer::open() {
    while (!done_ && !headers_done_) pump();
}

size_t HttpTransfer::read(char* out, size_t size) {
    while (buffer_offset_ == buffer_.size() && !done_) pump();
    const size_t n = std::min(size, buffer_.size() - buffer_offset_);
    std::memcpy(out, buffer_.data() + buffer_offset_, n);
    buffer_offset_ += n;
    if (buffer_offset_ == buffer_.size()) {
        buffer_.clear();
        buffer_offset_ = 0;
    }
    return n;
}

bool HttpTransfer::read_all(std::string& out) {
    while (!done_) pump();
    out = buffer_.substr(buffer_offset_);
    return failure_ == HttpFailure::None;
}

std::string HttpTransfer::header(const std::string& lower_name) const {
    const auto it = headers_.find(lower_name);
    return it == headers_.end() ? std::string() : it->second;
}

std::string HttpTransfer::redirect_url() const {
    char* url = nullptr;
    if (!easy_ || curl_easy_getinfo(easy_, CURLINFO_REDIRECT_URL, &url) != CURLE_OK || !url) return {};
    return url;
}

HttpSession::HttpSession(std::string ca_bundle) : ca_bundle_(std::move(ca_bundle)) { static CurlGlobal global; }

HttpSession::~HttpSession() {
    for (CURLM* cache : idle_caches_) curl_multi_cleanup(cache);
}

CURLM* HttpSession::acquire_cache() {
    {
        std::lock_guard lock(pool_mutex_);
        if (!idle_caches_.empty()) {
            CURLM* cache = idle_caches_.back();
            idle_caches_.pop_back();
            return cache;
        }
    }
    return curl_multi_init();
}

void HttpSession::release_cache(CURLM* cache) {
    std::lock_guard lock(pool_mutex_);
    if (idle_caches_.size() < MAX_IDLE_CACHES) idle_caches_.push_back(cache);
    else
        curl_multi_cleanup(cache);
}

std::unique_ptr<HttpTransfer> HttpSession::open(HttpRequest request) {
    const std::string url = request.url;
    auto transfer = open_with_retries(std::move(request));
    // The caller shows only "TLS/SSL Certificate verification failed"; the log keeps why.
    if (transfer->failure() == HttpFailure::Tls)
        spdlog::error("TLS/SSL Certificate verification failed for {}: {}", url, transfer->failure_detail());
    return transfer;
}

std::unique_ptr<HttpTransfer> HttpSession::open_with_retries(HttpRequest request) {
    if (request.overall_timeout > 0) request.deadline = monotonic_seconds() + request.overall_timeout;
    // A retry (and the wait before it) must fit in what is left of the call's time.
    const auto fits = [&request](double wait) {
        return request.deadline <= 0 || monotonic_seconds() + wait < request.deadline;
    };
    const auto start_origin = origin_of(request.url);
    int retries_left = request.max_retries;
    int retry_number = 0;
    int redirects = 0;
    for (;;) {
        auto transfer = std::make_unique<HttpTransfer>(*this, request);
        transfer->open();
        const bool is_get = request.method == "GET";

        if (transfer->failure() != HttpFailure::None) {
            const bool connect_failure = !transfer->reached_server();
            // A certificate that failed verification fails again; no retry.
            const bool retryable = (connect_failure || is_get) && !transfer->body_too_large() &&
                                   transfer->failure() != HttpFailure::Aborted &&
                                   transfer->failure() != HttpFailure::Tls;
            if (retryable && retries_left > 0 && fits(backoff(retry_number + 1))) {
                --retries_left;
                sleep_seconds(backoff(++retry_number));
                continue;
            }
            return transfer;
        }

        const long status = transfer->status();
        if (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) {
            const std::string target = transfer->redirect_url();
            if (target.empty()) return transfer;
            // Signed requests never leave the server they were signed for.
            const auto target_origin = origin_of(target);
            const bool allowed = target_origin && start_origin &&
                                 (request.same_origin_redirects
                                      ? *target_origin == *start_origin
                                      : target_origin->scheme == "http" || target_origin->scheme == "https");
            if (!allowed) {
                transfer->fail(HttpFailure::Other, request.same_origin_redirects
                                                       ? "redirect to another origin refused: " + target
                                                       : std::string("redirect to a non-web address refused"));
                return transfer;
            }
            if (++redirects > MAX_REDIRECTS) {
                transfer->fail(HttpFailure::Other, "too many redirects");
                return transfer;
            }
            if (status == 303 || ((status == 301 || status == 302) && request.method == "POST")) {
                request.method = "GET";
                request.body.clear();
                request.multipart = false;
            }
            request.url = target;
            continue;
        }

        if (is_get) {
            const std::string retry_after = transfer->header("retry-after");
            const bool gateway = status == 502 || status == 503 || status == 504;
            const bool asks_retry = (status == 413 || status == 429 || status == 503) && !retry_after.empty();
            if (gateway || asks_retry) {
                const auto asked = asks_retry ? retry_after_wait(retry_after) : std::nullopt;
                // A server asking for longer than the read time-out gets its answer handed
                // on at once: no call may hang on a wait the server chose.
                const bool too_long = asked && *asked > request.timeout.read;
                if (retries_left > 0 && !too_long && fits(asked ? *asked : backoff(retry_number + 1))) {
                    --retries_left;
                    ++retry_number;
                    sleep_seconds(asked ? *asked : backoff(retry_number));
                    continue;
                }
                if (gateway) transfer->fail(HttpFailure::Other, "too many " + std::to_string(status) + " answers");
            }
        }
        return transfer;
    }
}

}  // namespace quorvane
