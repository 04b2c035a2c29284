#include "platform/secret_protector.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace quorvane::platform {
namespace {

class SecretProtectorTest : public ::testing::Test {
protected:
    test::TempDir dir;
    SecretProtector protector{dir / "config"};
};

TEST_F(SecretProtectorTest, RoundTripMakesOwnerOnlyKeyFile) {
    const std::string secret("private\0bytes", 13);
    auto blob = protector.protect(secret, "entropy-1", "Application Secure Key");
    ASSERT_TRUE(blob) << blob.error;
    EXPECT_EQ(blob.data->find("private"), std::string::npos);

    auto opened = protector.unprotect(*blob.data, "entropy-1");
    ASSERT_TRUE(opened) << opened.error;
    EXPECT_EQ(*opened.data, secret);

    struct stat st {};
    ASSERT_EQ(::stat(protector.key_file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600);
    ASSERT_EQ(::stat(protector.key_file().parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700);
}

TEST_F(SecretProtectorTest, TwoBlobsOfOneSecretDiffer) {
    auto a = protector.protect("same", "e", "d");
    auto b = protector.protect("same", "e", "d");
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a.data, *b.data);
}

TEST_F(SecretProtectorTest, WrongEntropyTamperingAndOtherUsersFail) {
    auto blob = protector.protect("the secret", "entropy-1", "desc");
    ASSERT_TRUE(blob);
    const std::string& good = *blob.data;

    EXPECT_FALSE(protector.unprotect(good, "entropy-2"));
    EXPECT_FALSE(protector.unprotect(good, ""));
    for (size_t i = 0; i < good.size(); ++i) {
        std::string bad = good;
        bad[i] = static_cast<char>(bad[i] ^ 0x01);
        EXPECT_FALSE(protector.unprotect(bad, "entropy-1")) << "flipped byte " << i;
    }
    EXPECT_FALSE(protector.unprotect(good.substr(0, good.size() - 1), "entropy-1"));
    EXPECT_FALSE(protector.unprotect("", "entropy-1"));

    // Another user's master key cannot open it.
    SecretProtector other(dir / "other-user");
    EXPECT_FALSE(other.unprotect(good, "entropy-1"));
}

TEST_F(SecretProtectorTest, DamagedMasterKeyIsAnErrorNotANewKey) {
    auto blob = protector.protect("x", "e", "d");
    ASSERT_TRUE(blob);
    test::write_file(protector.key_file(), "short");
    auto opened = protector.unprotect(*blob.data, "e");
    EXPECT_FALSE(opened);
    EXPECT_NE(opened.error.find("damaged"), std::string::npos);
    EXPECT_FALSE(protector.protect("y", "e", "d"));
}

TEST_F(SecretProtectorTest, ConcurrentFirstUseAgreesOnOneKey) {
    std::vector<std::string> blobs(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < blobs.size(); ++i)
        threads.emplace_back([&, i] {
            SecretProtector own(dir / "config");
            blobs[i] = own.protect("shared", "e", "d").data.value_or("");
        });
    for (auto& t : threads) t.join();
    for (const auto& blob : blobs) {
        auto opened = protector.unprotect(blob, "e");
        ASSERT_TRUE(opened) << opened.error;
        EXPECT_EQ(*opened.data, "shared");
    }
}

// A master key in a place another account controls would open (or choose)
// every protected secret; none is made or used there.
TEST_F(SecretProtectorTest, AKeyPlaceOthersControlIsRefused) {
    ASSERT_TRUE(protector.protect("x", "e", "d"));
    namespace fs = std::filesystem;
    const fs::path real = protector.key_file().parent_path();
    fs::create_directory_symlink(real, dir / "linked");
    struct Case {
        const char* name;
        fs::path folder;
        std::function<void()> arrange;
    };
    const std::vector<Case> cases = {
        {"no folder at all", fs::path(), [] {}},
        {"a relative folder", fs::path("config"), [] {}},
        {"a folder that is a link", dir / "linked", [] {}},
        {"a key file others can write", real,
         [&] { fs::permissions(protector.key_file(), fs::perms::others_write, fs::perm_options::add); }},
    };
    const fs::path before = fs::current_path();
    fs::create_directory(dir / "cwd");
    fs::current_path(dir / "cwd");  // where a relative key would land
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        const SecretProtector placed(c.folder);
        const auto made = placed.protect("y", "e", "d");
        EXPECT_FALSE(made);
        EXPECT_FALSE(made.error.empty());
    }
    fs::current_path(before);
    EXPECT_TRUE(fs::is_empty(dir / "cwd"));
}

}  // namespace
}  // namespace quorvane::platform
