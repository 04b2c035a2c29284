#include "platform/verified_executable.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <openssl/evp.h>

#include "base/digest.h"

namespace quorvane {
namespace {

constexpr std::size_t kSignatureSize = 64;
constexpr std::size_t kPublicKeySize = 32;

struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

// The whole content of a regular file behind `fd`.
bool read_whole(int fd, std::string& out) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    out.clear();
    out.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
        if (n < 0) return false;
        if (n == 0) return true;
        out.append(buffer, static_cast<std::size_t>(n));
        offset += n;
    }
}

// A program file's bytes, read into pages that are mapped in one go: a fresh
// buffer of a few megabytes otherwise takes a page fault per page, which
// costs about as much as the read itself.
class FileBytes {
public:
    FileBytes() = default;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    ~FileBytes() {
        if (map_ != MAP_FAILED) ::munmap(map_, capacity_);
    }

    // The whole regular file behind `fd`, read to its end.
    bool read(int fd) {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
        capacity_ = static_cast<std::size_t>(st.st_size);
        if (capacity_ > 0)
            map_ =
                ::mmap(nullptr, capacity_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (map_ == MAP_FAILED) return read_whole(fd, grown_);
        auto* bytes = static_cast<char*>(map_);
        while (size_ < capacity_) {
            const ssize_t n = ::pread(fd, bytes + size_, capacity_ - size_, static_cast<off_t>(size_));
            if (n < 0) return false;
            if (n == 0) return true;
            size_ += static_cast<std::size_t>(n);
        }
        char more = 0;
        const ssize_t n = ::pread(fd, &more, 1, static_cast<off_t>(size_));
        if (n <= 0) return n == 0;
        // It grew while being read: read it whole once more.
        return read_whole(fd, grown_);
    }
    const unsigned char* data() const {
        return reinterpret_cast<const unsigned char*>(grown_.empty() && map_ != MAP_FAILED ? map_ : grown_.data());
    }
    std::size_t size() const { return grown_.empty() && map_ != MAP_FAILED ? size_ : grown_.size(); }

private:
    void* map_ = MAP_FAILED;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
    std::string grown_;
};

enum class Writers { KeptOut, Present, Unknown };

// Keeps writers out for as long as `fd` stays open: a read lease is refused
// while anyone holds the file open for writing, and whoever opens it for
// writing later waits until the lease goes (or the system's break time runs
// out; the stamp shows such a write at the start). The break notice is sent to
// no one, and until that is set it is a signal ignored by default. Without the
// right to lease the file (another user's) the stamp alone guards it.
Writers keep_writers_out(int fd) {
    ::fcntl(fd, F_SETSIG, SIGURG);
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) != 0) return errno == EAGAIN ? Writers::Present : Writers::Unknown;
    ::fcntl(fd, F_SETOWN, 0);
    return Writers::KeptOut;
}

bool read_path(const std::filesystem::path& path, std::string& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = read_whole(fd, out);
    ::close(fd);
    return ok;
}

}  // namespace

VerifiedExecutable::VerifiedExecutable(VerifiedExecutable&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), stamp_(other.stamp_) {
    other.fd_ = -1;
}

VerifiedExecutable& VerifiedExecutable::operator=(VerifiedExecutable&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        stamp_ = other.stamp_;
        other.fd_ = -1;
    }
    return *this;
}

bool VerifiedExecutable::stamp_now(Stamp& stamp) const noexcept {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return false;
    stamp = {st.st_size, st.st_ctim.tv_sec, st.st_ctim.tv_nsec, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
    return true;
}

bool VerifiedExecutable::unchanged() const noexcept {
    // An unbroken lease: no one has even asked to write. Otherwise the stamp
    // tells, strictly: a rename or a change of mode also counts as a change.
    if (fd_ >= 0 && ::fcntl(fd_, F_GETLEASE) == F_RDLCK) return true;
    Stamp now;
    return stamp_now(now) && now == stamp_;
}

VerifiedExecutable::~VerifiedExecutable() {
    if (fd_ >= 0) ::close(fd_);
}

std::optional<VerifiedExecutable> open_verified_executable(const std::filesystem::path& exe_path,
                                                           const std::filesystem::path& sig_path,
                                                           const std::string& public_key_hex) {
    std::string key_bytes;
    if (!from_hex(public_key_hex, key_bytes) || key_bytes.size() != kPublicKeySize) return std::nullopt;
    std::unique_ptr<EVP_PKEY, PkeyFree> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(key_bytes.data()), key_bytes.size()));
    if (!key) return std::nullopt;

    const int fd = ::open(exe_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    VerifiedExecutable exe(fd, exe_path);
    if (keep_writers_out(fd) == Writers::Present || !exe.stamp_now(exe.stamp_)) return std::nullopt;
    FileBytes content;
    std::string signature;
    if (!content.read(fd) || !read_path(sig_path, signature) || signature.size() != kSignatureSize) return std::nullopt;
    if (!exe.unchanged()) return std::nullopt;  // written to while read

    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return std::nullopt;
    const int verdict = EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                                         signature.size(), content.data(), content.size());
    if (verdict != 1) return std::nullopt;
    return exe;
}

std::optional<VerifiedExecutable> open_digest_checked_executable(const std::filesystem::path& exe_path,
                                                                 const std::string& sha256_hex, int* error) {
    const auto fail = [error](int code) -> std::optional<VerifiedExecutable> {
        if (error) *error = code;
        return std::nullopt;
    };
    const int fd = ::open(exe_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return fail(errno);
    VerifiedExecutable exe(fd, exe_path);
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(errno);
    if (!S_ISREG(st.st_mode)) return fail(EACCES);
    if (keep_writers_out(fd) == Writers::Present) return fail(ETXTBSY);
    if (!exe.stamp_now(exe.stamp_)) return fail(errno);
    Sha256 digest;
    char buffer[65536];
    for (off_t offset = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
        if (n < 0) return fail(errno);
        if (n == 0) break;
        digest.add(buffer, static_cast<std::size_t>(n));
        offset += n;
    }
    if (sha256_hex.empty() || digest.hex() != sha256_hex || !exe.unchanged()) return fail(EBADMSG);
    return exe;
}

}  // namespace quorvane
