#include "platform/secret_protector.h"

#include "platform/posix/fd_io.h"
#include "platform/environment.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace quorvane::platform {
namespace {

// Blob: magic "QSP", version, description length (2 bytes, big endian), description,
// nonce, cipher text, tag. The header and the entropy's digest are authenticated.
constexpr std::string_view MAGIC = "QSP";
constexpr unsigned char VERSION = 1;
constexpr size_t KEY_SIZE = 32;
constexpr size_t NONCE_SIZE = 12;
constexpr size_t TAG_SIZE = 16;
constexpr size_t MAX_DESCRIPTION = 0xFFFF;

using Key = std::array<unsigned char, KEY_SIZE>;
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

std::string errno_text(const std::string& what, const std::filesystem::path& path) {
    return what + " " + path.string() + ": " + std::strerror(errno);
}

// A key that another account owns or could replace would let it read, or
// choose, every secret protected with it.
bool trustworthy(const struct stat& st, bool folder) {
    return (folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)) && st.st_uid == ::geteuid() && (st.st_mode & 022) == 0;
}

bool read_key(const std::filesystem::path& path, Key& key, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        error = errno_text("cannot open master key", path);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !trustworthy(st, false)) {
        ::close(fd);
        error = "master key " + path.string() + " belongs to another user or others can write it";
        return false;
    }
    unsigned char extra = 0;
    const bool complete = read_all(fd, key.data(), KEY_SIZE);
    const bool longer = complete && ::read(fd, &extra, 1) > 0;
    ::close(fd);
    if (!complete || longer) {
        error = "master key " + path.string() + " is damaged";
        return false;
    }
    return true;
}

// Makes the key file once; a second process racing here ends up with the same key.
bool load_or_create_key(const std::filesystem::path& path, Key& key, std::string& error) {
    if (!path.is_absolute()) {
        error = "no configuration folder for the master key";
        return false;
    }
    const auto folder = path.parent_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "cannot create " + folder.string() + ": " + ec.message();
        return false;
    }
    struct stat st {};
    if (::lstat(folder.c_str(), &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) != 0)
        ::chmod(folder.c_str(), 0700);
    if (::lstat(folder.c_str(), &st) != 0 || !trustworthy(st, true)) {
        error = "master key folder " + folder.string() + " belongs to another user or others can write it";
        return false;
    }
    if (::access(path.c_str(), F_OK) == 0) return read_key(path, key, error);

    Key fresh{};
    if (RAND_bytes(fresh.data(), KEY_SIZE) != 1) {
        error = "no secure random source";
        return false;
    }
    std::string tmp_template = (folder / ".key-XXXXXX").string();
    const int fd = ::mkstemp(tmp_template.data());
    if (fd < 0) {
        error = errno_text("cannot write master key in", folder);
        return false;
    }
    ::fchmod(fd, 0600);
    const bool written = write_all(fd, fresh.data(), KEY_SIZE) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written) {
        ::unlink(tmp_template.c_str());
        error = errno_text("cannot write master key", path);
        return false;
    }
    // link() never replaces: whoever links first wins and everyone reads that key.
    const int linked = ::link(tmp_template.c_str(), path.c_str());
    const int link_errno = errno;
    ::unlink(tmp_template.c_str());
    if (linked != 0 && link_errno != EEXIST) {
        errno = link_errno;
        error = errno_text("cannot store master key", path);
        return false;
    }
    return read_key(path, key, error);
}

std::string entropy_digest(std::string_view entropy) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(entropy.data()), entropy.size(), digest);
    return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

// Empty when the user has none: a shared temporary folder is no place for a key.
std::filesystem::path user_config_folder() {
    if (auto xdg = environment_folder("XDG_CONFIG_HOME")) return *xdg;
    if (auto home = environment_folder("HOME")) return std::filesystem::path(*home) / ".config";
    return {};
}

}  // namespace

SecretProtector::SecretProtector(std::filesystem::path key_folder)
    : key_file_(std::move(key_folder) / "secret_protector.key") {}

SecretResult SecretProtector::protect(std::string_view data, std::string_view entropy,
                                      std::string_view description) const {
    if (description.size() > MAX_DESCRIPTION) return {std::nullopt, "description too long"};
    Key key{};
    std::string error;
    if (!load_or_create_key(key_file_, key, error)) return {std::nullopt, error};

    std::string blob(MAGIC);
    blob.push_back(static_cast<char>(VERSION));
    blob.push_back(static_cast<char>((description.size() >> 8) & 0xFF));
    blob.push_back(static_cast<char>(description.size() & 0xFF));
    blob.append(description);
    const std::string aad = blob + entropy_digest(entropy);

    unsigned char nonce[NONCE_SIZE];
    if (RAND_bytes(nonce, NONCE_SIZE) != 1) return {std::nullopt, "no secure random source"};
    blob.append(reinterpret_cast<const char*>(nonce), NONCE_SIZE);

    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    std::string out(data.size(), '\0');
    int len = 0;
    int final_len = 0;
    unsigned char tag[TAG_SIZE];
    const bool ok =
        ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
        EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(aad.data()),
                          static_cast<int>(aad.size())) == 1 &&
        EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len,
                          reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size())) == 1 &&
        EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + len, &final_len) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TAG_SIZE, tag) == 1;
    OPENSSL_cleanse(key.data(), key.size());
    if (!ok) return {std::nullopt, "encryption failed"};
    blob.append(out);
    blob.append(reinterpret_cast<const char*>(tag), TAG_SIZE);
    return {std::move(blob), {}};
}

SecretResult SecretProtector::unprotect(std::string_view blob, std::string_view entropy) const {
    constexpr size_t fixed = MAGIC.size() + 3;
    if (blob.size() < fixed + NONCE_SIZE + TAG_SIZE || blob.substr(0, MAGIC.size()) != MAGIC)
        return {std::nullopt, "not a protected blob"};
    if (static_cast<unsigned char>(blob[MAGIC.size()]) != VERSION) return {std::nullopt, "unsupported blob version"};
    const size_t description_size = (static_cast<unsigned char>(blob[MAGIC.size() + 1]) << 8) |
                                    static_cast<unsigned char>(blob[MAGIC.size() + 2]);
    const size_t header = fixed + description_size;
    if (blob.size() < header + NONCE_SIZE + TAG_SIZE) return {std::nullopt, "not a protected blob"};

    Key key{};
    std::string error;
    if (!load_or_create_key(key_file_, key, error)) return {std::nullopt, error};

    const std::string aad = std::string(blob.substr(0, header)) + entropy_digest(entropy);
    const auto* nonce = reinterpret_cast<const unsigned char*>(blob.data() + header);
    const std::string_view cipher = blob.substr(header + NONCE_SIZE, blob.size() - header - NONCE_SIZE - TAG_SIZE);
    std::string tag(blob.substr(blob.size() - TAG_SIZE));

    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    std::string out(cipher.size(), '\0');
    int len = 0;
    int final_len = 0;
    const bool ready = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
                       EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(aad.data()),
                                         static_cast<int>(aad.size())) == 1 &&
                       EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len,
                                         reinterpret_cast<const unsigned char*>(cipher.data()),
                                         static_cast<int>(cipher.size())) == 1 &&
                       EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TAG_SIZE, tag.data()) == 1;
    const bool verified =
        ready && EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + len, &final_len) == 1;
    OPENSSL_cleanse(key.data(), key.size());
    if (!verified) {
        OPENSSL_cleanse(out.data(), out.size());
        return {std::nullopt, "the data is damaged, or belongs to another user or other entropy"};
    }
    return {std::move(out), {}};
}

const SecretProtector& user_secret_protector() {
    static const SecretProtector protector(user_config_folder().empty() ? std::filesystem::path()
                                                                        : user_config_folder() / "quorvane");
    return protector;
}

}  // namespace quorvane::platform
