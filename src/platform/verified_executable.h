#pragma once
// Companion programs carry a detached Ed25519 signature (the raw 64 bytes over
// the whole file). The check keeps the executable open and its writers out, so
// the program that is then started from the descriptor is the very file, with
// the very bytes, that was checked.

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
    // True while nothing can have written to the file since its bytes were
    // checked: its writers are still kept out, or it keeps the size and change
    // times it had then. Safe between fork and exec, where the start asks it last.
    bool unchanged() const noexcept;

private:
    struct Stamp {
        long long size = -1;
        long long changed_s = 0, changed_ns = 0, modified_s = 0, modified_ns = 0;
        bool operator==(const Stamp&) const = default;
    };
    bool stamp_now(Stamp& stamp) const noexcept;

    friend std::optional<VerifiedExecutable> open_verified_executable(const std::filesystem::path&,
                                                                      const std::filesystem::path&, const std::string&);
    friend std::optional<VerifiedExecutable> open_digest_checked_executable(const std::filesystem::path&,
                                                                            const std::string&, int*);
    VerifiedExecutable(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
    int fd_ = -1;
    std::filesystem::path path_;
    Stamp stamp_;
};

// Decodes the 32-byte public key from hexadecimal, reads the executable through
// one descriptor and the signature file, and verifies. Nothing on any failure
// (bad key text, missing or unreadable file, a folder, a file someone holds
// open for writing or that changed while read, wrong signature length, a
// signature that does not verify); never throws. A bad key fails before any
// file is opened.
std::optional<VerifiedExecutable> open_verified_executable(const std::filesystem::path& exe_path,
                                                           const std::filesystem::path& sig_path,
                                                           const std::string& public_key_hex);

// Opens a downloaded program without following a link, keeps its writers out
// and takes its SHA-256 through that descriptor, in pieces. Nothing unless the
// digest equals `sha256_hex` (lower case); `error` then holds errno, ETXTBSY
// for a file someone holds open for writing, or EBADMSG for a file whose bytes
// differ or changed while read.
std::optional<VerifiedExecutable> open_digest_checked_executable(const std::filesystem::path& exe_path,
                                                                 const std::string& sha256_hex, int* error = nullptr);

}  // namespace quorvane
