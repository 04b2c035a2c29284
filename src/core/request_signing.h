#pragma once
// The signing headers of a backend request and the exact bytes they cover.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/digest.h"
#include "core/key_material.h"

namespace quorvane {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// JSON text as the backend hashes it: ", " and ": " separators, members in the
// order they were built, non-ASCII as \u escapes, no final line feed.
std::string serialize_json_body(const nlohmann::ordered_json& data);

std::string base64_encode(std::string_view data);

// METHOD \n path \n timestamp \n body digest, no final line feed.
std::string canonical_request_text(std::string_view method, std::string_view signed_path, std::string_view timestamp,
                                   std::string_view body_sha256);

// X-Timestamp, X-Signature and X-Body-SHA256 for a request signed at `timestamp`.
HeaderList signature_headers(EVP_PKEY* key, std::string_view method, std::string_view signed_path, long long timestamp,
                             std::string_view body);

// Clock offset from one time query: server time minus the estimated moment it was asked.
long long compute_clock_offset(long long sent_at, long long received_at, long long server_time);

}  // namespace quorvane
