#pragma once
// Checks the signing headers of a client request: known key id, body digest,
// Ed25519 signature over the canonical text, timestamp window, no replay.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>

#include "backend_state.h"

typedef struct evp_pkey_st EVP_PKEY;

namespace backend {

struct SignedRequest {
    std::string method;
    std::string path;  // as the client signed it, query included
    std::optional<std::string> key_id, timestamp, signature, body_sha256;
    std::string body;  // the bytes the digest covers
};

struct AuthOutcome {
    bool ok = false;
    int status = 401;
    std::string detail;
    std::string machine_id;  // empty for an accepted unsigned request
};

class RequestAuthenticator {
public:
    RequestAuthenticator(BackendState& state, std::function<long long()> server_now, long long window_seconds);

    // `allow_unsigned`: a request without any key id may pass (first enrolment).
    AuthOutcome check(const SignedRequest& request, bool allow_unsigned);

private:
    bool remember_once(const std::string& signature, long long expires);
    std::shared_ptr<EVP_PKEY> public_key_of(const MachineRecord& machine);
    // The machine's parsed key; nothing when no machine has the id. Keys never
    // change, so a machine once seen is not looked up in the store again.
    std::optional<std::shared_ptr<EVP_PKEY>> machine_key(const std::string& machine_id);

    BackendState& state_;
    std::function<long long()> now_;
    long long window_;
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<EVP_PKEY>> keys_;  // machine id -> parsed public key
    std::unordered_set<std::string> seen_;
    std::deque<std::pair<long long, std::string>> expiries_;  // (when it may be forgotten, signature)
};

}  // namespace backend
