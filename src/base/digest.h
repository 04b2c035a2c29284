#pragma once
// SHA-256 digests as 64 lower-case hexadecimal characters.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace quorvane {

// A SHA-256 digest fed in pieces.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void add(const void* data, std::size_t size);
    // The digest of everything added; call once.
    std::string hex();

private:
    evp_md_ctx_st* ctx_;
};

std::string sha256_hex(std::string_view bytes);

// Digest of a file, read in pieces of `chunk_size` bytes so that files of any
// size are hashed without holding them in memory. Throws std::system_error
// when the file cannot be opened or read.
std::string calculate_sha256(const std::filesystem::path& path, std::size_t chunk_size = 1048576);

// Lower-case hexadecimal text of bytes, and back (false on malformed text).
std::string to_hex(std::string_view bytes);
bool from_hex(std::string_view text, std::string& bytes);

}  // namespace quorvane
