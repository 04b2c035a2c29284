/*
 * Computes SHA-256 through OpenSSL's EVP interface, with one incremental digest object behind both
 * the in-memory and the file function. Data goes in through any number of add calls and a single
 * hex call ends the digest. OpenSSL failures become exceptions, whereas malformed hexadecimal text
 * is reported by a return value.
 */
#include "base/digest.h"

#include <cerrno>
#include <fstream>
#include <openssl/evp.h>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace quorvane {

Sha256::Sha256() : ctx_(EVP_MD_CTX_new()) {
    if (!ctx_ || EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr) != 1) {
        // The destructor does not run when a constructor throws, so the context is released here;
        // freeing null is allowed.
        EVP_MD_CTX_free(ctx_);
        throw std::runtime_error("SHA-256 is not available");
    }
}

Sha256::~Sha256() { EVP_MD_CTX_free(ctx_); }

void Sha256::add(const void* data, std::size_t size) {
    if (EVP_DigestUpdate(ctx_, data, size) != 1) throw std::runtime_error("SHA-256 failed");
}

std::string Sha256::hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // Finalising ends the context's use, so neither add nor hex may follow.
    if (EVP_DigestFinal_ex(ctx_, digest, &size) != 1) throw std::runtime_error("SHA-256 failed");
    return to_hex(std::string_view(reinterpret_cast<const char*>(digest), size));
}

std::string sha256_hex(std::string_view bytes) {
    Sha256 sha;
    sha.add(bytes.data(), bytes.size());
    return sha.hex();
}

std::string calculate_sha256(const std::filesystem::path& path, std::size_t chunk_size) {
    // With an empty buffer each read would succeed without reaching the end, and the loop would
    // never finish.
    if (chunk_size == 0) chunk_size = 1048576;
    std::error_code ec;
    // Opening a directory as a stream can succeed on some systems, so it is refused beforehand.
    if (std::filesystem::is_directory(path, ec))
        throw std::system_error(EISDIR, std::generic_category(), "cannot read " + path.string());
    // Cleared so that a stale error is not reported for this file.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::system_error(errno ? errno : ENOENT, std::generic_category(), "cannot open " + path.string());
    Sha256 sha;
    std::vector<char> buffer(chunk_size);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // The last, short read sets the fail state but still delivers bytes, so gcount decides,
        // not the stream state.
        if (in.gcount() > 0) sha.add(buffer.data(), static_cast<std::size_t>(in.gcount()));
    }
    // Stopping without end of file means a read error; a partial digest must not be returned.
    if (!in.eof()) throw std::system_error(EIO, std::generic_category(), "cannot read " + path.string());
    return sha.hex();
}

std::string to_hex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        // High half first: byte 0x3A gives "3a".
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 0xF]);
    }
    return out;
}

bool from_hex(std::string_view text, std::string& bytes) {
    if (text.size() % 2 != 0) return false;
    const auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = value(text[i]), lo = value(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<char>(hi << 4 | lo));
    }
    // Assigned only after the whole text has passed, so the caller's bytes stay untouched on
    // failure.
    bytes = std::move(out);
    return true;
}

}  // namespace quorvane
