#pragma once
// Companion programs carry a detached Ed25519 signature (the raw 64 bytes over
// the whole file). The check keeps the executable open, so the program that is
// then started from the descriptor is the very file that was checked.

#include <filesystem>
#include <optional>
#include <string>

namespace quorvane {

class VerifiedExecutable {
public:
    VerifiedExecutable(VerifiedExecutable&& other) noexcept;
    VerifiedExecutable& operator=(VerifiedExecutable&& other) noexcept;
    VerifiedExecutable(const VerifiedExecutable&) = delete;
    VerifiedExecutable& operator=(const VerifiedExecutable&) = delete;
    ~VerifiedExecutable();

    int fd() const { return fd_; }
    const std::filesystem::path& path() const { return path_; }

private:
    friend std::optional<VerifiedExecutable> open_verified_executable(const std::filesystem::path&,
                                                                      const std::filesystem::path&, const std::string&);
    friend std::optional<VerifiedExecutable> open_digest_checked_executable(const std::filesystem::path&,
                                                                            const std::string&, int*);
    VerifiedExecutable(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
    int fd_ = -1;
    std::filesystem::path path_;
};

// Decodes the 32-byte public key from hexadecimal, reads the executable through
// one descriptor and the signature file, and verifies. Nothing on any failure
// (bad key text, missing or unreadable file, a folder, wrong signature length,
// a signature that does not verify); never throws. A bad key fails before any
// file is opened.
std::optional<VerifiedExecutable> open_verified_executable(const std::filesystem::path& exe_path,
                                                           const std::filesystem::path& sig_path,
                                                           const std::string& public_key_hex);

// Opens a downloaded program without following a link and takes its SHA-256
// through that descriptor, in pieces. Nothing unless the digest equals
// `sha256_hex` (lower case); `error` then holds errno, or EBADMSG for a file
// whose bytes differ.
std::optional<VerifiedExecutable> open_digest_checked_executable(const std::filesystem::path& exe_path,
                                                                 const std::string& sha256_hex, int* error = nullptr);

}  // namespace quorvane
