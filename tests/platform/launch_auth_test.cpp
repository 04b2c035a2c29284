#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <openssl/evp.h>
#include <regex>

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

TEST_F(LaunchTokenTest, CheckedProgramStartsFromItsOwnDescriptor) {
    // Sign a copy of the companion, check it, then replace the file on disk:
    // what starts is still the program that was checked.
    EVP_PKEY* raw = nullptr;
    EVP_PKEY_CTX* kctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY_keygen_init(kctx);
    EVP_PKEY_keygen(kctx, &raw);
    EVP_PKEY_CTX_free(kctx);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(raw, &EVP_PKEY_free);
    unsigned char pub[32];
    std::size_t pub_len = sizeof pub;
    EVP_PKEY_get_raw_public_key(key.get(), pub, &pub_len);

    const auto exe = dir / "Mirkwell";
    fs::copy_file(helper_path("token_probe"), exe);
    const std::string content = read_file(exe);
    unsigned char sig[64];
    std::size_t sig_len = sizeof sig;
    EVP_MD_CTX* mctx = EVP_MD_CTX_new();
    EVP_DigestSignInit(mctx, nullptr, nullptr, nullptr, key.get());
    EVP_DigestSign(mctx, sig, &sig_len, reinterpret_cast<const unsigned char*>(content.data()), content.size());
    EVP_MD_CTX_free(mctx);
    write_file(dir / "Mirkwell.sig", std::string(reinterpret_cast<char*>(sig), sig_len));

    auto verified = open_verified_executable(exe, dir / "Mirkwell.sig",
                                             to_hex(std::string_view(reinterpret_cast<char*>(pub), pub_len)));
    ASSERT_TRUE(verified);
    fs::rename(exe, dir / "moved");
    write_file(exe, "#!/bin/sh\necho replaced > \"$3\"\n");
    fs::permissions(exe, fs::perms::owner_all);

    const auto report = dir / "report";
    tokens.spawn(*verified, {dir.path().string(), ".zvu_lqa", report.string()}, ".zvu_lqa");
    ASSERT_TRUE(wait_for_text(report, "\n"));
    EXPECT_EQ(read_file(report), "result=true env=(unset)\n");
}
