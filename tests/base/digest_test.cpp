/*
 * Checks SHA-256 over files and the hex conversions, against known digests and against sha256_hex
 * over the same bytes in memory.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/digest.h"
#include "support/temp_dir.h"

using namespace quorvane;
using namespace quorvane::test;

TEST(Digest, FileDigestInAnyChunkSizeEqualsTheWholeDigest) {
    TempDir dir;
    write_file(dir / "empty", "");
    EXPECT_EQ(calculate_sha256(dir / "empty"), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    std::string data;
    for (int i = 0; i < 300000; ++i) data += static_cast<char>(i * 7);
    write_file(dir / "data", data);
    const std::string whole = sha256_hex(data);
    // The 300000 bytes make 73 chunks of 4096 with 992 left over, so a short last read is covered;
    // the largest chunk holds the whole file at once.
    for (std::size_t chunk : {1u, 4096u, 65537u, 1048576u})
        EXPECT_EQ(calculate_sha256(dir / "data", chunk), whole) << chunk;
    EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Digest, UnreadableFileIsAnError) {
    TempDir dir;
    EXPECT_THROW(calculate_sha256(dir / "missing"), std::system_error);
    EXPECT_THROW(calculate_sha256(dir.path()), std::system_error);
}

// Digits are read in either case and written in lower case. An odd number of digits or a letter
// outside a to f returns false.
TEST(Digest, HexRoundTripAndRejectsMalformedText) {
    std::string bytes;
    ASSERT_TRUE(from_hex("00fFa1", bytes));
    // The length is given because the first byte is zero, which would end a C string.
    EXPECT_EQ(bytes, std::string("\x00\xff\xa1", 3));
    EXPECT_EQ(to_hex(bytes), "00ffa1");
    EXPECT_FALSE(from_hex("abc", bytes));
    EXPECT_FALSE(from_hex("zz", bytes));
}
