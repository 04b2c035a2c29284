#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <openssl/evp.h>
#include <optional>
#include <regex>
#include <system_error>

#include "base/digest.h"
#include "platform/launch_auth.h"
#include "support/child_process.h"
#include "support/log_capture.h"
#include "support/peer_log.h"
#include "support/temp_dir.h"

using namespace quorvane;
using namespace quorvane::test;
namespace fs = std::filesystem;

namespace {

const std::string kName = ".lke_zdm";

class LaunchTokenTest : public ::testing::Test {
protected:
    void TearDown() override { ::unsetenv("QRVN_LAUNCH_TOKEN"); }
    TempDir dir;
    LaunchTokens tokens{dir.path()};
    fs::path file = dir / kName;
};

}  // namespace

TEST_F(LaunchTokenTest, CheckCases) {
    const std::string tok(64, 'a');
    TempDir outside;
    write_file(outside / "target", tok);
    struct Case {
        const char* what;
        std::optional<std::string> env;
        std::function<void()> make_file;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"both equal", tok, [&] { write_file(file, tok); }, true},
        {"file ends with a line break", tok, [&] { write_file(file, tok + "\r\n"); }, true},
        {"variable with a trailing blank", tok + " ", [&] { write_file(file, tok); }, false},
        {"variable absent", std::nullopt, [&] { write_file(file, tok); }, false},
        {"file absent", tok, [] {}, false},
        {"different", tok, [&] { write_file(file, std::string(63, 'a') + "b"); }, false},
        {"different length", tok, [&] { write_file(file, tok + "a"); }, false},
        {"both empty", "", [&] { write_file(file, ""); }, false},
        {"file only white space", tok, [&] { write_file(file, " \n"); }, false},
        {"not ASCII", "t\xC3\xB6k", [&] { write_file(file, "t\xC3\xB6k"); }, false},
        {"file not UTF-8", "\xFF", [&] { write_file(file, "\xFF"); }, false},
        {"file is a link out of the folder", tok, [&] { fs::create_symlink(outside / "target", file); }, false},
        {"file is a folder", tok, [&] { fs::create_directory(file); }, false},
    };
    for (const auto& c : cases) {
        fs::remove_all(file);
        c.make_file();
        if (c.env) ::setenv("QRVN_LAUNCH_TOKEN", c.env->c_str(), 1);
        else
            ::unsetenv("QRVN_LAUNCH_TOKEN");
        EXPECT_EQ(tokens.verify(kName), c.expected) << c.what;
        EXPECT_EQ(std::getenv("QRVN_LAUNCH_TOKEN"), nullptr) << c.what;
        if (std::string(c.what) != "file is a folder") {
            EXPECT_FALSE(fs::exists(fs::symlink_status(file))) << c.what;
        }
    }
    EXPECT_EQ(read_file(outside / "target"), tok);  // the link's target is untouched
}

TEST_F(LaunchTokenTest, SecondCheckFailsBecauseTheFirstDeletedTheFile) {
    const std::string tok = tokens.write(kName);
    ::setenv("QRVN_LAUNCH_TOKEN", tok.c_str(), 1);
    EXPECT_TRUE(tokens.verify(kName));
    ::setenv("QRVN_LAUNCH_TOKEN", tok.c_str(), 1);
    EXPECT_FALSE(tokens.verify(kName));
}

TEST_F(LaunchTokenTest, WrittenTokenIsFreshHexInAnOwnerOnlyFile) {
    TempDir outside;
    write_file(outside / "target", "keep");
    fs::create_symlink(outside / "target", file);  // a planted link is replaced, not followed
    const std::string first = tokens.write(kName);
    EXPECT_TRUE(std::regex_match(first, std::regex("^[0-9a-f]{64}$")));
    EXPECT_EQ(read_file(file), first);
    EXPECT_EQ(read_file(outside / "target"), "keep");
    struct stat st {};
    ASSERT_EQ(::lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(tokens.write(kName), first);
}

TEST_F(LaunchTokenTest, UnwritableFileIsLoggedAndThrown) {
    LogCapture log;
    fs::create_directory(file);
    EXPECT_THROW(tokens.write(kName), std::system_error);
    EXPECT_EQ(log.count("[error] launch_auth: failed to write token file " + file.string() + ": "), 1) << log.text();
    EXPECT_THROW(LaunchTokens(dir / "missing").write(kName), std::system_error);
    EXPECT_THROW(tokens.write("../escape"), std::invalid_argument);
    // No app-data folder: nothing may land in the working folder.
    for (const char* folder : {"", "relative"}) {
        EXPECT_THROW(LaunchTokens(folder).write(kName), std::runtime_error);
        EXPECT_FALSE(LaunchTokens(folder).verify(kName));
    }
    EXPECT_FALSE(fs::exists(kName));
}

TEST_F(LaunchTokenTest, StartedCompanionPassesOnceAndDoesNotKeepTheVariable) {
    const auto report = dir / "report";
    ::setenv("QRVN_LAUNCH_TOKEN", "inherited", 1);
    tokens.spawn({helper_path("token_probe"), dir.path().string(), kName, report.string()}, kName);
    ASSERT_TRUE(wait_for_text(report, "\n"));
    EXPECT_EQ(read_file(report), "result=true env=(unset)\n");
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(LaunchTokenTest, CompanionStartedDirectlyFailsAndDeletesAStrayFile) {
    const auto report = dir / "report";
    write_file(file, std::string(64, 'c'));
    ::unsetenv("QRVN_LAUNCH_TOKEN");
    const auto r = test::run_child({helper_path("token_probe"), dir.path().string(), kName, report.string()});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(read_file(report), "result=false env=(unset)\n");
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(LaunchTokenTest, FailedStartLeavesNoTokenFile) {
    EXPECT_THROW(tokens.spawn({(dir / "no-such-program").string()}, kName), std::system_error);
    EXPECT_FALSE(fs::exists(file));
}

namespace {

// A copy of the token-checking companion at `exe` with its signature beside it;
// returns the public key that verifies it.
std::string sign_companion(const fs::path& exe) {
    EVP_PKEY* raw = nullptr;
    EVP_PKEY_CTX* kctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY_keygen_init(kctx);
    EVP_PKEY_keygen(kctx, &raw);
    EVP_PKEY_CTX_free(kctx);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(raw, &EVP_PKEY_free);
    unsigned char pub[32];
    std::size_t pub_len = sizeof pub;
    EVP_PKEY_get_raw_public_key(key.get(), pub, &pub_len);

    fs::copy_file(helper_path("token_probe"), exe);
    const std::string content = read_file(exe);
    unsigned char sig[64];
    std::size_t sig_len = sizeof sig;
    EVP_MD_CTX* mctx = EVP_MD_CTX_new();
    EVP_DigestSignInit(mctx, nullptr, nullptr, nullptr, key.get());
    EVP_DigestSign(mctx, sig, &sig_len, reinterpret_cast<const unsigned char*>(content.data()), content.size());
    EVP_MD_CTX_free(mctx);
    write_file(exe.string() + ".sig", std::string(reinterpret_cast<char*>(sig), sig_len));
    return to_hex(std::string_view(reinterpret_cast<char*>(pub), pub_len));
}

const std::string kReplacement = "#!/bin/sh\necho replaced > \"$3\"\n";

// Writes `content` over the file itself (same inode), without waiting for a
// lease holder; false when the file cannot be opened for writing now.
bool rewrite_in_place(const fs::path& file, const std::string& content) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    ::close(fd);
    return written;
}

// This thread without the right to take leases on files of other users, for the
// life of the object.
class WithoutLeaseRight {
public:
    WithoutLeaseRight() {
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct less[2] = {saved_[0], saved_[1]};
        less[CAP_LEASE / 32].effective &= ~(1u << (CAP_LEASE % 32));
        dropped_ = ::syscall(SYS_capset, &header_, less) == 0;
    }
    ~WithoutLeaseRight() {
        if (dropped_) ::syscall(SYS_capset, &header_, saved_);
    }
    WithoutLeaseRight(const WithoutLeaseRight&) = delete;
    WithoutLeaseRight& operator=(const WithoutLeaseRight&) = delete;
    bool dropped() const { return dropped_; }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
    bool dropped_ = false;
};

}  // namespace

TEST_F(LaunchTokenTest, CheckedProgramStartsFromItsOwnDescriptor) {
    // Check a signed companion, then replace the file on disk: what starts is
    // still the program that was checked.
    const auto exe = dir / "Mirkwell";
    const std::string key = sign_companion(exe);
    auto verified = open_verified_executable(exe, dir / "Mirkwell.sig", key);
    ASSERT_TRUE(verified);
    fs::rename(exe, dir / "moved");
    write_file(exe, kReplacement);
    fs::permissions(exe, fs::perms::owner_all);

    const auto report = dir / "report";
    tokens.spawn(*verified, {dir.path().string(), ".zvu_lqa", report.string()}, ".zvu_lqa");
    ASSERT_TRUE(wait_for_text(report, "\n"));
    EXPECT_EQ(read_file(report), "result=true env=(unset)\n");
}

// The same file rewritten between its check and its start: writers are kept out
// from the check on, and a file someone holds open for writing fails the check.
TEST_F(LaunchTokenTest, ACompanionRewrittenInPlaceAfterItsCheckStartsAsChecked) {
    const auto exe = dir / "notifier";
    const std::string key = sign_companion(exe);
    {
        const int writer = ::open(exe.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(writer, 0);
        EXPECT_FALSE(open_verified_executable(exe, dir / "notifier.sig", key));
        ::close(writer);
    }

    auto verified = open_verified_executable(exe, dir / "notifier.sig", key);
    ASSERT_TRUE(verified);
    EXPECT_FALSE(rewrite_in_place(exe, kReplacement));

    const auto report = dir / "report";
    tokens.spawn(*verified, {dir.path().string(), kName, report.string()}, kName);
    ASSERT_TRUE(wait_for_text(report, "\n"));
    EXPECT_EQ(read_file(report), "result=true env=(unset)\n");
}

// Where writers cannot be kept out (a file of another user that this one may not
// lease), a rewrite after the check is seen at the start, which is refused.
TEST_F(LaunchTokenTest, ACompanionRewrittenInPlaceWhereWritersCannotBeKeptOutIsNotStarted) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give the file to another user and rewrite it";
    const auto exe = dir / "notifier";
    const std::string key = sign_companion(exe);
    ASSERT_EQ(::chown(exe.c_str(), 65534, 65534), 0);

    std::optional<VerifiedExecutable> verified;
    {
        const WithoutLeaseRight without;
        if (!without.dropped()) GTEST_SKIP() << "the right to take leases cannot be dropped here";
        verified = open_verified_executable(exe, dir / "notifier.sig", key);
    }
    ASSERT_TRUE(verified);
    ASSERT_TRUE(rewrite_in_place(exe, kReplacement));

    const auto report = dir / "report";
    try {
        tokens.spawn(*verified, {dir.path().string(), kName, report.string()}, kName);
        ADD_FAILURE() << "the rewritten file was started";
    } catch (const std::system_error& e) {
        EXPECT_NE(std::string(e.what()).find("changed after its check"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(wait_for_text(report, "replaced", std::chrono::milliseconds(300)));  // nothing runs within it
}
