#include "core/api_client.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "base/api_paths.h"
#include "base/text.h"
#include "core/http_session.h"

namespace quorvane {
namespace {

// Buffered answers larger than this are refused instead of filling memory.
constexpr size_t MAX_ANSWER_BYTES = 32u << 20;

const char* const TEXT_TLS = "TLS/SSL Certificate verification failed";
const char* const TEXT_TIMEOUT = "Request timed out";
const char* const TEXT_UNREACHABLE = "Server not reachable";
const char* const TEXT_FAILED = "Request failed";
const char* const TEXT_CANCELED = "Request canceled";
const char* const TEXT_RATE_LIMITED = "Rate limit exceeded. Please wait before trying again.";

ApiResult failure(const std::string& text) { return {false, nlohmann::json{{"error", text}}}; }

std::string failure_text(HttpFailure failure) {
    switch (failure) {
        case HttpFailure::Tls:
            return TEXT_TLS;
        case HttpFailure::Timeout:
            return TEXT_TIMEOUT;
        case HttpFailure::Connection:
            return TEXT_UNREACHABLE;
        case HttpFailure::Aborted:
            return TEXT_CANCELED;
        default:
            return TEXT_FAILED;
    }
}

// "HTTP 404 Not Found"
std::string status_line(const HttpTransfer& transfer) {
    std::string text = "HTTP " + std::to_string(transfer.status());
    if (!transfer.reason().empty()) text += " " + transfer.reason();
    return text;
}

std::string as_text(const nlohmann::json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

// Whole seconds with optional sign and blanks around; nothing for any other form.
std::optional<long long> parse_whole_seconds(const std::string& value) {
    const std::string text = trimmed(value);
    size_t i = 0;
    const size_t end = text.size();
    if (i == end) return std::nullopt;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    if (i == end || end - i > 12) return std::nullopt;
    long long number = 0;
    for (; i < end; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
        number = number * 10 + (text[i] - '0');
    }
    return negative ? -number : number;
}

bool is_control_or_blank(unsigned char c) { return c <= 0x20 || c == 0x7F; }

std::string percent_decode(const std::string& segment) {
    std::string out;
    for (size_t i = 0; i < segment.size(); ++i) {
        if (segment[i] == '%' && i + 2 < segment.size() && std::isxdigit(static_cast<unsigned char>(segment[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(segment[i + 2]))) {
            out.push_back(static_cast<char>(std::strtol(segment.substr(i + 1, 2).c_str(), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(segment[i]);
        }
    }
    return out;
}

}  // namespace

ApiResult require_json_object(ApiResult result, const std::string& endpoint) {
    if (!result.ok || (!result.body_not_json && result.body.is_object())) return result;
    spdlog::warn("The answer to {} is not a JSON object; the call counts as failed.", endpoint);
    return failure(TEXT_INVALID_ANSWER);
}

bool is_safe_endpoint(const std::string& endpoint) {
    if (endpoint.empty() || endpoint.front() != '/') return false;
    const std::string path = endpoint.substr(0, endpoint.find_first_of("?#"));
    for (unsigned char c : endpoint)
        if (is_control_or_blank(c) || c == '\\') return false;
    if (path.find("//") != std::string::npos) return false;
    size_t start = 1;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string segment = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const std::string decoded = percent_decode(segment);
        if (decoded == "." || decoded == ".." || decoded.find('/') != std::string::npos ||
            decoded.find('\\') != std::string::npos)
            return false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

// --- ApiStream ---

ApiStream::ApiStream(std::unique_ptr<HttpTransfer> transfer) : transfer_(std::move(transfer)) {}
ApiStream::~ApiStream() = default;

long ApiStream::status() const { return transfer_ ? transfer_->status() : 0; }

std::string ApiStream::header(const std::string& name) const { return transfer_ ? transfer_->header(name) : ""; }

size_t ApiStream::read(char* buffer, size_t size) {
    if (!transfer_) return 0;
    const size_t n = transfer_->read(buffer, size);
    if (n == 0 && transfer_->failure() != HttpFailure::None)
        throw ApiError(failure_text(transfer_->failure()) + ": " + transfer_->failure_detail());
    return n;
}

void ApiStream::close() { transfer_.reset(); }

// --- APIClient ---

std::string APIClient::default_ca_bundle() {
    const char* value = std::getenv("QRVN_CA_BUNDLE");
    return (value && *value) ? std::string(value) : std::string();
}

APIClient::APIClient(std::string base_url, ClientStore& database, std::string ca_bundle)
    : base_url_(std::move(base_url)),
      database_(database),
      ca_bundle_(std::move(ca_bundle)),
      session_(std::make_unique<HttpSession>(ca_bundle_)),
      clock_(monotonic_seconds),
      wall_clock_([] { return static_cast<long long>(std::time(nullptr)); }) {
    while (!base_url_.empty() && base_url_.back() == '/') base_url_.pop_back();
}

APIClient::~APIClient() = default;

std::string APIClient::signed_path_for(const std::string& endpoint) {
    return endpoint.rfind(ApiPaths::API_START_POINT, 0) == 0 ? endpoint : ApiPaths::API_START_POINT + endpoint;
}

std::string APIClient::server_url(const std::string& point) const {
    const std::string& suffix = ApiPaths::API_START_POINT;
    if (base_url_.size() >= suffix.size() &&
        base_url_.compare(base_url_.size() - suffix.size(), suffix.size(), suffix) == 0)
        return base_url_.substr(0, base_url_.size() - suffix.size()) + point;
    return ApiPaths::_SAFE_SERVER + point;
}

std::optional<std::string> APIClient::_throttle() {
    std::lock_guard lock(throttle_lock_);
    const double now = clock_();
    if (now < blocked_until_) {
        const long long wait = static_cast<long long>(std::floor(blocked_until_ - now)) + 1;
        return "Rate limit cooldown active. Please wait " + std::to_string(wait) + "s before retrying.";
    }
    const double elapsed = now - last_request_time_;
    if (elapsed < min_interval_) std::this_thread::sleep_for(std::chrono::duration<double>(min_interval_ - elapsed));
    last_request_time_ = clock_();
    return std::nullopt;
}

void APIClient::_register_rate_limit_response(const std::string& retry_after) {
    long long cooldown = DEFAULT_RATE_LIMIT_COOLDOWN;
    if (!retry_after.empty()) {
        if (const auto seconds = parse_whole_seconds(retry_after)) {
            cooldown = std::clamp(*seconds, 1LL, static_cast<long long>(MAX_RATE_LIMIT_COOLDOWN));
        } else {
            spdlog::warn("Unparseable Retry-After header: '{}'", retry_after);
        }
    }
    {
        std::lock_guard lock(throttle_lock_);
        blocked_until_ = clock_() + static_cast<double>(cooldown);
    }
    spdlog::warn("Server returned 429. Cooling down for {}s.", cooldown);
}

HeaderList APIClient::_build_headers(bool /*require_auth*/, const std::string& method, const std::string& signed_path,
                                     const std::string& body) {
    HeaderList headers;
    const auto key_id = database_.fetch_key_id();
    if (!key_id || trimmed(*key_id).empty()) return headers;
    headers.emplace_back("X-Key-ID", *key_id);
    PrivateKey key = database_.fetch_decrypted_private_key();
    if (!key) return headers;
    try {
        const long long timestamp = wall_clock_() + database_.get_clock_offset();
        for (auto& header : signature_headers(key.get(), method, signed_path, timestamp, body))
            headers.push_back(std::move(header));
    } catch (const std::exception& error) {
        spdlog::error("Failed to sign request: {}", error.what());
        headers.resize(1);
    }
    return headers;
}

ApiResult APIClient::result_of(long status, const std::string& body, const std::string& retry_after) {
    if (status == 429) {
        _register_rate_limit_response(retry_after);
        return failure(TEXT_RATE_LIMITED);
    }
    nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
    const bool not_json = parsed.is_discarded();
    if (not_json) parsed = nlohmann::json::object();
    if (status == 200 || status == 201) return {true, std::move(parsed), not_json};

    std::string text = "HTTP " + std::to_string(status);
    if (parsed.is_object()) {
        const auto detail = parsed.find("detail");
        if (detail != parsed.end() && !detail->is_null()) {
            if (detail->is_array()) {
                text = TEXT_FAILED;
                if (!detail->empty() && detail->front().is_object()) {
                    const auto msg = detail->front().find("msg");
                    if (msg != detail->front().end()) text = as_text(*msg);
                }
            } else {
                text = as_text(*detail);
            }
        }
    }
    return failure(text);
}

std::optional<std::string> APIClient::_prepare(HttpRequest& request, const std::string& method,
                                               const std::string& endpoint, const std::string& body, Timeout timeout,
                                               bool require_auth) {
    if (auto refusal = _throttle()) return refusal;
    if (aborted_) return std::string(TEXT_CANCELED);
    if (!is_safe_endpoint(endpoint)) return std::string(TEXT_FAILED);
    request.abort = &aborted_;
    request.method = method;
    request.url = base_url_ + endpoint;
    request.body = body;
    request.timeout = timeout;
    request.headers = _build_headers(require_auth, method, signed_path_for(endpoint), body);
    return std::nullopt;
}

ApiResult APIClient::_answer_of(HttpRequest request) {
    request.max_buffered_body = MAX_ANSWER_BYTES;
    // A buffered answer must be whole within one connect and one read time-out.
    request.overall_timeout = request.timeout.connect + request.timeout.read;
    auto transfer = session_->open(std::move(request));
    std::string answer;
    if (transfer->failure() != HttpFailure::None || !transfer->read_all(answer))
        return failure(failure_text(transfer->failure()));
    return result_of(transfer->status(), answer, transfer->header("retry-after"));
}

ApiResult APIClient::_request(const std::string& method, const std::string& endpoint, const std::string* body,
                              Timeout timeout) {
    HttpRequest request;
    if (auto refusal = _prepare(request, method, endpoint, body ? *body : std::string(), timeout, false))
        return failure(*refusal);
    request.headers.emplace_back("Content-Type", "application/json");
    return _answer_of(std::move(request));
}

ApiResult APIClient::get(const std::string& endpoint, bool /*require_auth*/) {
    return _request("GET", endpoint, nullptr, 10);
}

ApiResult APIClient::post(const std::string& endpoint, const nlohmann::ordered_json& data, bool /*require_auth*/,
                          Timeout timeout) {
    const std::string body = serialize_json_body(data);
    return _request("POST", endpoint, &body, timeout);
}

std::unique_ptr<ApiStream> APIClient::get_stream(const std::string& endpoint, bool /*require_auth*/, Timeout timeout) {
    HttpRequest request;
    if (auto refusal = _prepare(request, "GET", endpoint, "", timeout, true))
        throw ApiError(*refusal == TEXT_FAILED ? *refusal + ": invalid path " + endpoint : *refusal);

    auto transfer = session_->open(std::move(request));
    if (transfer->failure() != HttpFailure::None)
        throw ApiError(failure_text(transfer->failure()) + ": " + transfer->failure_detail());
    const long status = transfer->status();
    if (status == 429) _register_rate_limit_response(transfer->header("retry-after"));
    if (status >= 400) throw ApiError(status_line(*transfer) + " for " + endpoint, status);
    return std::unique_ptr<ApiStream>(new ApiStream(std::move(transfer)));
}

ApiResult APIClient::post_file(const std::string& endpoint, const std::string& filename, const std::string& file_bytes,
                               const std::string& content_type, bool /*require_auth*/, Timeout timeout) {
    HttpRequest request;
    if (auto refusal = _prepare(request, "POST", endpoint, file_bytes, timeout, true)) return failure(*refusal);
    request.multipart = true;
    request.file_name = filename;
    request.file_type = content_type;
    return _answer_of(std::move(request));
}

std::unique_ptr<ApiStream> APIClient::open_file_download(const std::string& url, Timeout timeout) {
    if (!is_web_address(url)) throw ApiError(std::string(TEXT_FAILED) + ": not an absolute http(s) address");
    HttpRequest request;
    request.url = url;
    request.timeout = timeout;
    request.max_retries = 0;
    request.same_origin_redirects = false;
    auto transfer = session_->open(std::move(request));
    // A body that broke off after the headers is the reader's to find.
    if (transfer->failure() != HttpFailure::None && !transfer->headers_received())
        throw ApiError(failure_text(transfer->failure()) + ": " + transfer->failure_detail());
    if (transfer->status() >= 400) throw ApiError(status_line(*transfer), transfer->status());
    return std::unique_ptr<ApiStream>(new ApiStream(std::move(transfer)));
}

std::unique_ptr<HttpTransfer> APIClient::_open_service_point(const std::string& point, Timeout timeout) {
    HttpRequest request;
    request.url = server_url(point);
    request.timeout = timeout;
    request.max_buffered_body = MAX_ANSWER_BYTES;
    request.abort = &aborted_;
    // The start-up probe gives up within its time-out, retries included.
    request.overall_timeout = timeout.read;
    return session_->open(std::move(request));
}

void APIClient::abort() { aborted_ = true; }

bool APIClient::is_server_reachable() {
    auto transfer = _open_service_point(ApiPaths::API_HEALTH_POINT, 2);
    std::string ignored;
    return transfer->failure() == HttpFailure::None && transfer->read_all(ignored) && transfer->status() < 400;
}

void APIClient::sync_clock_offset() {
    try {
        const long long sent_at = wall_clock_();
        auto transfer = _open_service_point(ApiPaths::API_TIME_POINT, 5);
        std::string body;
        if (transfer->failure() != HttpFailure::None || !transfer->read_all(body)) {
            spdlog::warn("Clock offset sync failed, using previous offset: {}", failure_text(transfer->failure()));
            return;
        }
        const long long received_at = wall_clock_();
        if (transfer->status() >= 400) return;

        const auto answer = nlohmann::json::parse(body, nullptr, false);
        if (answer.is_discarded()) {
            spdlog::warn("Clock offset sync failed, using previous offset: the answer is not JSON");
            return;
        }
        if (!answer.is_object()) {
            spdlog::warn("Clock offset sync failed, using previous offset: the answer is not an object");
            return;
        }
        const auto field = answer.find("server_time");
        if (field == answer.end() || field->is_null()) return;
        long long server_time = 0;
        if (field->is_number_integer()) {
            server_time = field->get<long long>();
        } else if (field->is_number_float() && std::isfinite(field->get<double>()) &&
                   std::fabs(field->get<double>()) < 9e15) {
            server_time = static_cast<long long>(std::trunc(field->get<double>()));
        } else if (const auto parsed = field->is_string() ? parse_whole_seconds(field->get<std::string>())
                                                          : std::nullopt;
                   parsed && field->get<std::string>().find_first_of("+- \t") == std::string::npos) {
            server_time = *parsed;
        } else {
            spdlog::warn("Clock offset sync failed, using previous offset: server_time is not a number: {}",
                         field->dump());
            return;
        }
        database_.save_clock_offset(compute_clock_offset(sent_at, received_at, server_time));
    } catch (const std::exception& error) {
        spdlog::warn("Clock offset sync failed, using previous offset: {}", error.what());
    }
}

}  // namespace quorvane
