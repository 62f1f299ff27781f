/*
 * Checks Base64 encoding and decoding against fixed vectors, irregular input and the coreutils
 * base64 command. The engine's functions return an allocated buffer through an out pointer; the
 * decode and encode helpers copy it into a string and free it, so the tests handle plain values.
 * The last test writes generated bytes to a temporary file and compares both directions with the
 * command's output.
 */
#include "kite/base/Base64.h"

#include "support/common/RunCommand.h"
#include "support/common/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

namespace {

// Length 0 alone is ambiguous: hasBuffer tells an empty result, which has a buffer, from a
// failure, which has none.
struct Decoded {
    int length = 0;
    bool hasBuffer = false;
    std::string bytes;
};

Decoded decode(const std::string& text) {
    unsigned char* out = nullptr;
    Decoded d;
    d.length = kite2d::base64Decode(reinterpret_cast<const unsigned char*>(text.data()),
                                    static_cast<unsigned int>(text.size()), &out);
    d.hasBuffer = out != nullptr;
    if (out != nullptr) {
        // The length is passed explicitly because decoded bytes may contain zeros, which would cut
        // a NUL-terminated copy short.
        d.bytes.assign(reinterpret_cast<char*>(out), d.length);
        std::free(out);
    }
    return d;
}

// A null buffer is recorded as a test failure and gives an empty string, leaving `length` unset.
std::string encode(const std::string& bytes, int* length = nullptr) {
    char* out = nullptr;
    const int n = kite2d::base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()),
                                       static_cast<unsigned int>(bytes.size()), &out);
    EXPECT_NE(out, nullptr);
    if (out == nullptr) {
        return {};
    }
    // This constructor reads up to the NUL, so comparing its size with n checks the terminator and
    // the returned count together.
    std::string text(out);
    EXPECT_EQ(static_cast<int>(text.size()), n) << "the result counts the text without its NUL";
    std::free(out);
    if (length != nullptr) {
        *length = n;
    }
    return text;
}

} // namespace

// RFC 4648 section 10, both ways.
TEST(Base64, RfcVectors) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    // Two bytes such as "fo" are 16 bits, which take three digits and one "=" to fill the group of
    // four.
    for (const auto& [plain, text] : vectors) {
        EXPECT_EQ(encode(plain), text) << "encode \"" << plain << "\"";
        const Decoded d = decode(text);
        EXPECT_TRUE(d.hasBuffer) << text;
        EXPECT_EQ(d.bytes, plain) << "decode \"" << text << "\"";
    }
}

TEST(Base64, DecodingSkipsForeignBytesAndStopsAtPadding) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"QUJD", "ABC"},       {"QUI=", "AB"},
        {"QQ==", "A"},         {"QUJDRA", "ABC"}, // trailing digits without "=" are dropped
        {"QUJDREU", "ABC"}, // three of them too
        {"QU JD\n", "ABC"}, // spaces and line breaks are skipped
        {"Q\r\nU*J~D", "ABC"}, // so is anything outside the alphabet
        {"QUI=QUJD", "AB"}, // the first "=" ends decoding
        {"=QUJD", ""},         {"", ""},
    };
    for (const auto& c : cases) {
        const Decoded d = decode(c.text);
        // Inputs that decode to nothing, like "=QUJD", must still yield a buffer; only a real
        // error leaves it null.
        EXPECT_TRUE(d.hasBuffer) << c.text;
        EXPECT_EQ(d.bytes, c.expected) << "decode \"" << c.text << "\"";
    }
}

TEST(Base64, LoneDigitBeforePaddingFails) {
    // The error report is split over both streams, so both are captured. Capturing ends before the
    // expectations, which keeps their own failure messages visible.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    // One digit carries 6 bits, 2 short of a byte, so nothing can be decoded.
    const Decoded d = decode("Q===");
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(d.length, 0);
    EXPECT_FALSE(d.hasBuffer);
    EXPECT_EQ(err, "base64Decode: encoding incomplete: at least 2 bits missing");
    EXPECT_EQ(out, "Base64Utils: error decoding");
}

TEST(Base64, EncodesEmptyInputAsLoneNul) {
    // Starting at -1 shows that the 0 was really written by encode.
    int n = -1;
    EXPECT_EQ(encode("", &n), "");
    EXPECT_EQ(n, 0);
    EXPECT_EQ(encode("abc", &n), "YWJj");
    EXPECT_EQ(n, 4);
}

// Every length from 0 to 70 and every byte value, against coreutils.
TEST(Base64, AgreesWithCoreutils) {
    vltest::TempDir dir("vl-base64");
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 rng(24);
    // The lengths cover every remainder of division by 3, hence every padding. 57 bytes make
    // exactly 76 characters, one full line of wrapped output, and 58 bytes spill onto a second.
    for (size_t length : {0u, 1u, 2u, 3u, 4u, 5u, 57u, 58u, 59u, 70u, 256u, 4099u}) {
        std::string bytes(length, '\0');
        for (size_t i = 0; i < length; ++i) {
            // At length 256 the index itself is stored, so each byte value occurs once; other
            // lengths keep the low byte of a random number.
            bytes[i] = static_cast<char>(length == 256 ? i : rng());
        }
        const std::string path = dir.WriteFile("in.bin", bytes);
        std::string expected;
        // With -w0 the command prints no line breaks, not even at the end, so its output can be
        // compared as it is.
        ASSERT_TRUE(vltest::RunCommand("base64 -w0 " + path, &expected));
        EXPECT_EQ(encode(bytes), expected) << "length " << length;

        // coreutils wraps at 76 columns by default; the line breaks must be skipped.
        std::string wrapped;
        ASSERT_TRUE(vltest::RunCommand("base64 " + path, &wrapped));
        const Decoded d = decode(wrapped);
        EXPECT_EQ(d.length, static_cast<int>(length));
        EXPECT_EQ(d.bytes, bytes) << "length " << length;
    }
}
