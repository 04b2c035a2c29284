#include "core/request_signing.h"

#include <openssl/evp.h>

#include "core/database/json_text.h"

namespace quorvane {

std::string serialize_json_body(const nlohmann::ordered_json& data) {
    // Strict: a body that is not valid UTF-8 is refused rather than signed altered.
    return to_json_text(data, nlohmann::ordered_json::error_handler_t::strict);
}

std::string base64_encode(std::string_view data) {
    std::string out(4 * ((data.size() + 2) / 3), '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string canonical_request_text(std::string_view method, std::string_view signed_path, std::string_view timestamp,
                                   std::string_view body_sha256) {
    std::string text;
    text.reserve(method.size() + signed_path.size() + timestamp.size() + body_sha256.size() + 3);
    text.append(method)
        .append("\n")
        .append(signed_path)
        .append("\n")
        .append(timestamp)
        .append("\n")
        .append(body_sha256);
    return text;
}

HeaderList signature_headers(EVP_PKEY* key, std::string_view method, std::string_view signed_path, long long timestamp,
                             std::string_view body) {
    const std::string stamp = std::to_string(timestamp);
    const std::string digest = sha256_hex(body);
    const std::string signature = ed25519_sign(key, canonical_request_text(method, signed_path, stamp, digest));
    return {{"X-Timestamp", stamp}, {"X-Signature", base64_encode(signature)}, {"X-Body-SHA256", digest}};
}

long long compute_clock_offset(long long sent_at, long long received_at, long long server_time) {
    const long long round_trip = received_at - sent_at;
    // Floor division, so a negative round trip (clock stepped back) still rounds down.
    long long half = round_trip / 2;
    if (round_trip % 2 != 0 && round_trip < 0) --half;
    return server_time - (sent_at + half);
}

}  // namespace quorvane
