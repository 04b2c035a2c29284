#pragma once
// SHA-256 digests as 64 lower-case hexadecimal characters.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace quorvane {

std::string sha256_hex(std::string_view bytes);

// Digest of a file, read in pieces of `chunk_size` bytes so that files of any
// size are hashed without holding them in memory. Throws std::system_error
// when the file cannot be opened or read.
std::string calculate_sha256(const std::filesystem::path& path, std::size_t chunk_size = 1048576);

// Lower-case hexadecimal text of bytes, and back (false on malformed text).
std::string to_hex(std::string_view bytes);
bool from_hex(std::string_view text, std::string& bytes);

}  // namespace quorvane
