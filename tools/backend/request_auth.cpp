/*
 * Decides whether a client request was signed by an enrolled machine. The checks run in turn over
 * headers, key, timestamp, body digest and signature, and the first failure answers 401 with its
 * reason; only a verified signature reaches the replay memory. Parsed keys and remembered
 * signatures share one mutex, which is not held during the machine lookup in the database. Time
 * comes from the supplied callback, so the timestamp window and the expiry of signatures follow
 * the same clock.
 */
#include "request_auth.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cctype>
#include <memory>

#include "base/digest.h"

namespace backend {
namespace {

std::optional<std::string> base64_decode(const std::string& text) {
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    // EVP_DecodeBlock skips surrounding white space by itself; this test refuses such text
    // instead.
    for (char c : text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=')) return std::nullopt;
    std::string out(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    // The decoder counts padding as data, so it is taken off by hand: 88 characters ending in "=="
    // decode to 66 bytes, less 2 leaves the 64 of an Ed25519 signature.
    size_t size = static_cast<size_t>(n);
    if (text.back() == '=') --size;
    if (text.size() >= 2 && text[text.size() - 2] == '=') --size;
    out.resize(size);
    return out;
}

// A null key, as left by PEM text that did not parse, is refused. The digest argument stays null
// because Ed25519 does its own hashing and takes the whole message in one call.
bool verify_ed25519(EVP_PKEY* key, const std::string& message, const std::string& signature) {
    if (!key || EVP_PKEY_get_id(key) != EVP_PKEY_ED25519) return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    return ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key) == 1 &&
           EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                            reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}

// At most 18 characters always fit a long long, so stoll cannot throw. A lone "-", a leading "+"
// and spaces are refused.
std::optional<long long> parse_seconds(const std::string& text) {
    if (text.empty() || text.size() > 18) return std::nullopt;
    size_t start = text[0] == '-' ? 1 : 0;
    if (start == text.size()) return std::nullopt;
    for (size_t i = start; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    return std::stoll(text);
}

AuthOutcome refuse(const std::string& detail) { return {false, 401, detail, {}}; }

}  // namespace

RequestAuthenticator::RequestAuthenticator(BackendState& state, std::function<long long()> server_now,
                                           long long window_seconds)
    : state_(state), now_(std::move(server_now)), window_(window_seconds) {}

// May return a null pointer when the PEM does not parse; the empty entry is then tried again on
// the next call.
std::shared_ptr<EVP_PKEY> RequestAuthenticator::public_key_of(const MachineRecord& machine) {
    std::lock_guard lock(mutex_);
    auto& cached = keys_[machine.machine_id];
    if (!cached) {
        // Parsing PEM is slow in OpenSSL 3; a machine's key never changes, so parse it once.
        const std::string& pem = machine.public_key_pem;
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())),
                                                      &BIO_free);
        cached.reset(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr, &EVP_PKEY_free);
    }
    return cached;
}

// The lock is released before the database query, so two threads may both look up a new machine.
// public_key_of checks the cache again under the lock, so a key that parses is still parsed once.
std::optional<std::shared_ptr<EVP_PKEY>> RequestAuthenticator::machine_key(const std::string& machine_id) {
    {
        std::lock_guard lock(mutex_);
        if (auto it = keys_.find(machine_id); it != keys_.end() && it->second) return it->second;
    }
    const auto machine = state_.find_machine(machine_id);
    if (!machine) return std::nullopt;
    return public_key_of(*machine);
}

bool RequestAuthenticator::remember_once(const std::string& signature, long long expires) {
    std::lock_guard lock(mutex_);
    const long long now = now_();
    // Expiries arrive in nearly increasing order; one kept a little long does no harm.
    while (!expiries_.empty() && expiries_.front().first < now) {
        // The set and the queue must shrink together, or a signature would stay in the set with
        // nothing left to expire it.
        seen_.erase(expiries_.front().second);
        expiries_.pop_front();
    }
    // Test and insertion are one step under the lock, so of two identical requests arriving
    // together only one passes.
    if (!seen_.insert(signature).second) return false;
    expiries_.emplace_back(expires, signature);
    return true;
}

AuthOutcome RequestAuthenticator::check(const SignedRequest& request, bool allow_unsigned) {
    const bool any_signing = request.timestamp || request.signature || request.body_sha256;
    if (!request.key_id || request.key_id->empty()) {
        // Any signing header without a key id rules out the unsigned path, even during enrolment.
        if (allow_unsigned && !any_signing) return {true, 200, {}, {}};
        return refuse("Missing X-Key-ID header");
    }
    const auto key = machine_key(*request.key_id);
    if (!key) return refuse("Unknown machine key");
    if (!request.timestamp || !request.signature || !request.body_sha256) return refuse("Missing request signature");

    const auto timestamp = parse_seconds(*request.timestamp);
    if (!timestamp) return refuse("Invalid X-Timestamp header");
    const long long now = now_();
    // Both ends are included: at time 1000 with a window of 300, timestamps 700 to 1300 pass.
    if (*timestamp < now - window_ || *timestamp > now + window_)
        return refuse("Request timestamp outside the allowed window");

    // The signature covers only the digest header, so this comparison is what ties the body to it.
    // It is exact, letter case included.
    if (quorvane::sha256_hex(request.body) != *request.body_sha256) return refuse("Body hash mismatch");

    const auto signature = base64_decode(*request.signature);
    if (!signature || signature->size() != 64) return refuse("Invalid signature encoding");
    // Must match the client's text byte for byte: four fields joined by newlines, none at the end.
    // The timestamp goes in as received, not reformatted from the parsed number.
    const std::string canonical = request.method + "\n" + request.path + "\n" + *request.timestamp + "\n" +
                                  *request.body_sha256;
    if (!verify_ed25519(key->get(), canonical, *signature)) return refuse("Invalid signature");

    // Ed25519 is deterministic: the same signature means the same request was sent again.
    if (!remember_once(*signature, *timestamp + window_ + 1)) return refuse("Replayed request");
    return {true, 200, {}, *request.key_id};
}

}  // namespace backend
