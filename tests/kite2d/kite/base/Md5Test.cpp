/*
 * Checks the streaming MD5 functions by comparing digests, as lowercase hex, with fixed vectors
 * and with the md5sum command. A state goes through md5Init, any number of md5Append calls and
 * then md5Finish. Messages are hashed in several piece sizes, because the digest must not depend
 * on how the input was split.
 */
#include "kite/base/Md5.h"

#include "support/common/RunCommand.h"
#include "support/common/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// The array parameter is really a pointer, so the caller must supply 16 readable bytes.
std::string hex(const uint8_t digest[16]) {
    std::string s;
    // Two hex digits and the terminator.
    char b[3];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(b, sizeof b, "%02x", digest[i]);
        s += b;
    }
    return s;
}

// Appends in pieces of `chunk` bytes, to cross the block boundary at every offset.
std::string md5Of(const std::string& bytes, size_t chunk) {
    // The chunk must not be zero, or the loop would never advance. Empty input skips the loop, so
    // md5Finish directly follows md5Init.
    kite2d::Md5State state;
    kite2d::md5Init(&state);
    for (size_t at = 0; at < bytes.size(); at += chunk) {
        // The last piece may be shorter: 80 bytes in pieces of 7 make eleven full pieces and one
        // of 3.
        const size_t n = std::min(chunk, bytes.size() - at);
        kite2d::md5Append(&state, reinterpret_cast<const uint8_t*>(bytes.data()) + at, static_cast<int>(n));
    }
    uint8_t digest[16];
    kite2d::md5Finish(&state, digest);
    return hex(digest);
}

} // namespace

// The test suite of RFC 1321, appendix A.5.
TEST(Md5, RfcVectors) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [message, digest] : vectors) {
        for (size_t chunk : {size_t(1), size_t(7), size_t(64), size_t(1000)}) {
            EXPECT_EQ(md5Of(message, chunk), digest) << "\"" << message << "\" in pieces of " << chunk;
        }
    }
}

TEST(Md5, NonPositiveCountAppendsNothing) {
    kite2d::Md5State state;
    kite2d::md5Init(&state);
    const uint8_t bytes[] = {1, 2, 3};
    kite2d::md5Append(&state, bytes, 0);
    kite2d::md5Append(&state, bytes, -5);
    // The running length stays zero, so the negative count was ignored rather than added.
    EXPECT_EQ(state.count[0], 0u);
    EXPECT_EQ(state.count[1], 0u);
    uint8_t digest[16];
    kite2d::md5Finish(&state, digest);
    EXPECT_EQ(hex(digest), "d41d8cd98f00b204e9800998ecf8427e");
}

// Lengths around the 56-byte padding boundary and past several blocks, against md5sum.
TEST(Md5, AgreesWithMd5sum) {
    vltest::TempDir dir("vl-md5");
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 rng(1321);
    // Padding adds one byte and an 8-byte length: 55 + 9 fills a 64-byte block exactly, while 56
    // spills into another. 119 and 120 repeat this one block later.
    for (size_t length : {55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u, 100000u}) {
        std::string bytes(length, '\0');
        for (auto& b : bytes) {
            b = static_cast<char>(rng());
        }
        const std::string path = dir.WriteFile("in.bin", bytes);
        std::string out;
        ASSERT_TRUE(vltest::RunCommand("md5sum " + path, &out));
        // md5sum prints the 32 hex digits first, then the file name.
        const std::string expected = out.substr(0, 32);
        EXPECT_EQ(md5Of(bytes, bytes.size()), expected) << "length " << length;
        EXPECT_EQ(md5Of(bytes, 13), expected) << "length " << length << " in pieces of 13";
    }
}
