#include "platform/shared_library.h"

#include <gtest/gtest.h>

#include <cstring>

namespace quorvane {
namespace {

TEST(SharedLibrary, OpensALibraryAndHandsOutItsFunctions) {
    const platform::SharedLibrary curl("libcurl.so.4");
    ASSERT_TRUE(curl.is_open()) << curl.error();
    EXPECT_TRUE(curl.error().empty());
    using VersionFn = const char*();
    auto* version = reinterpret_cast<VersionFn*>(curl.symbol("curl_version"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(std::strncmp(version(), "libcurl/", 8), 0);
    EXPECT_EQ(curl.symbol("no_such_function_here"), nullptr);
}

TEST(SharedLibrary, AMissingLibraryIsNotOpenAndSaysWhy) {
    const platform::SharedLibrary missing("libqrvn-missing.so.9");
    EXPECT_FALSE(missing.is_open());
    EXPECT_NE(missing.error().find("libqrvn-missing.so.9"), std::string::npos);
    EXPECT_EQ(missing.symbol("curl_version"), nullptr);
}

}  // namespace
}  // namespace quorvane
