// One-shot zlib helpers against streams made by tools we did not write
// (Debian's python3 zlib module and pigz), and the bounded print.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "coder/BoundedPrint.h"
#include "coder/DataBuffer.h"
#include "coder/PackMemory.h"
#include "support/common/RunCommand.h"
#include "support/common/TempDir.h"

namespace {
const char* const kPython = vltest::kSystemPython;

// The command's stdout, empty when it failed.
std::vector<uint8_t> RunTool(const std::string& command) {
    // The output may hold zero bytes, so it is copied by iterators and not as a C string. Callers
    // take an empty result as a failed tool.
    std::string out;
    if (!vltest::RunCommand(command, &out))
        return {};
    return std::vector<uint8_t>(out.begin(), out.end());
}

std::string Bytes(const std::vector<uint8_t>& v) {
    return std::string(reinterpret_cast<const char*>(v.data()), v.size());
}

// A picture-like block: runs and gradients that compress well, plus noise.
std::vector<uint8_t> MakeFrame(size_t size) {
    std::vector<uint8_t> data(size);
    uint32_t seed = 12345;
    for (size_t i = 0; i < size; ++i) {
        // The unsigned product wraps at 32 bits, so the noise is the same on each run. The top
        // byte is used because the low bits of such a generator repeat quickly.
        seed = seed * 1103515245u + 12345u;
        // Of every 192 bytes the first 64 are noise and the other 128 a slow ramp that steps once
        // in 97 bytes.
        data[i] = (i / 64) % 3 == 0 ? static_cast<uint8_t>(seed >> 24) : static_cast<uint8_t>(i / 97);
    }
    return data;
}

class PackMemoryTools : public ::testing::Test {
protected:
    // Writes the 64 * 48 * 4 = 12288 byte frame to a file, since the outside tools read their
    // input by path.
    void SetUp() override {
        frame = MakeFrame(64 * 48 * 4);
        raw = dir.WriteFile("frame.raw", Bytes(frame));
    }

    vltest::TempDir dir{"coder-pack"};
    std::vector<uint8_t> frame;
    std::string raw;
};

TEST_F(PackMemoryTools, UnpacksStreamsFromPythonAndPigz) {
    // Compression levels 9 and 1 and a second compressor give three different streams of the same
    // data; pigz needs -z to write the zlib format.
    const std::string commands[] = {
        std::string(kPython) +
            " -c \"import sys,zlib; sys.stdout.buffer.write(zlib.compress(open(sys.argv[1],'rb').read(), 9))\" " + raw,
        std::string(kPython) +
            " -c \"import sys,zlib; sys.stdout.buffer.write(zlib.compress(open(sys.argv[1],'rb').read(), 1))\" " + raw,
        "pigz -z -c " + raw,
    };
    for (const std::string& command : commands) {
        std::vector<uint8_t> packed = RunTool(command);
        ASSERT_FALSE(packed.empty()) << "tool failed: " << command;
        // The output has exactly the frame's size, because UnpackMemory accepts only a stream that
        // fills it completely.
        std::vector<uint8_t> out(frame.size());
        ASSERT_TRUE(
            UnpackMemory(packed.data(), static_cast<long>(packed.size()), out.data(), static_cast<long>(out.size())))
            << command;
        EXPECT_EQ(frame, out) << command;

        CVideoBuffer buffer;
        ASSERT_TRUE(buffer.CreateFromPackedData(1, 48, 64, packed.data(), packed.size())) << command;
        EXPECT_EQ(0, memcmp(frame.data(), buffer.GetData(), frame.size()));
    }
}

TEST_F(PackMemoryTools, PackedDataInflatesInPython) {
    std::vector<uint8_t> packed(frame.size() + 1024);
    // Holds the capacity on the way in and the packed size on the way out, so it must be set
    // before the call.
    long packedLength = static_cast<long>(packed.size());
    ASSERT_TRUE(PackMemory(frame.data(), static_cast<long>(frame.size()), packed.data(), &packedLength));
    ASSERT_GT(packedLength, 0);
    ASSERT_LT(packedLength, static_cast<long>(frame.size()));
    packed.resize(static_cast<size_t>(packedLength));
    std::string zz = dir.WriteFile("frame.zz", Bytes(packed));
    std::vector<uint8_t> inflated = RunTool(
        std::string(kPython) +
        " -c \"import sys,zlib; sys.stdout.buffer.write(zlib.decompress(open(sys.argv[1],'rb').read()))\" " + zz);
    // Python also verifies the stream's Adler-32 checksum, so this tests the trailer as well as
    // the data.
    EXPECT_EQ(frame, inflated);

    std::vector<uint8_t> back(frame.size());
    EXPECT_TRUE(UnpackMemory(packed.data(), packedLength, back.data(), static_cast<long>(back.size())));
    EXPECT_EQ(frame, back);
}

TEST_F(PackMemoryTools, RefusesTruncatedShortOversizedAndCorruptInput) {
    std::vector<uint8_t> packed = RunTool("pigz -z -c " + raw);
    ASSERT_FALSE(packed.empty());
    // The 16 spare bytes keep the call with exact + 16 inside real memory.
    std::vector<uint8_t> out(frame.size() + 16);
    const long exact = static_cast<long>(frame.size());

    // The last cut removes one byte of the trailing checksum: all the data is there, but the
    // stream is still incomplete and must be refused.
    for (long cut : {1L, static_cast<long>(packed.size()) / 2, static_cast<long>(packed.size()) - 1})
        EXPECT_FALSE(UnpackMemory(packed.data(), cut, out.data(), exact)) << "truncated to " << cut << " bytes";
    EXPECT_FALSE(UnpackMemory(packed.data(), static_cast<long>(packed.size()), out.data(), exact - 1))
        << "the stream holds more than the output";
    EXPECT_FALSE(UnpackMemory(packed.data(), static_cast<long>(packed.size()), out.data(), exact + 16))
        << "the stream does not fill the output";
    std::vector<uint8_t> corrupt = packed;
    corrupt[corrupt.size() / 2] ^= 0xFF;
    EXPECT_FALSE(UnpackMemory(corrupt.data(), static_cast<long>(corrupt.size()), out.data(), exact));
    EXPECT_FALSE(UnpackMemory(packed.data(), 0, out.data(), exact));
    EXPECT_FALSE(UnpackMemory(packed.data(), -1, out.data(), exact));
    EXPECT_FALSE(UnpackMemory(nullptr, 10, out.data(), exact));

    CVideoBuffer buffer;
    EXPECT_FALSE(buffer.CreateFromPackedData(1, 48, 64, packed.data(), packed.size() / 2));
    // A size of 48 * 63 * 4 = 12096 bytes does not match the 12288 in the stream.
    EXPECT_FALSE(buffer.CreateFromPackedData(1, 48, 63, packed.data(), packed.size())) << "frame size mismatch";
}

TEST(PackMemory, RefusesATooSmallOutput) {
    std::vector<uint8_t> data = MakeFrame(4096);
    std::vector<uint8_t> out(16);
    long outLength = static_cast<long>(out.size());
    EXPECT_FALSE(PackMemory(data.data(), static_cast<long>(data.size()), out.data(), &outLength));
    // Even after a failure the reported length must not exceed the 16 bytes given.
    EXPECT_LE(outLength, 16);
}

TEST(BoundedPrint, RefusesBadSizesAndNullsWithoutWriting) {
    char buffer[256];
    memset(buffer, 'x', sizeof(buffer));
    // Successful calls do not clear errno, so it is reset before each check to show that this call
    // set it.
    errno = 0;
    // The text "5" would fit, but a count of 300 exceeds the buffer size of 256, and that alone is
    // refused.
    EXPECT_EQ(-1, osa_snprintf_s(buffer, 256, 300, "%d", 5));
    EXPECT_EQ(EINVAL, errno);
    EXPECT_EQ('x', buffer[0]) << "nothing written";
    errno = 0;
    EXPECT_EQ(-1, osa_snprintf_s(buffer, 0, 0, "%d", 5));
    EXPECT_EQ(EINVAL, errno);
    errno = 0;
    EXPECT_EQ(-1, osa_snprintf_s(buffer, 256, -1, "%d", 5));
    EXPECT_EQ(EINVAL, errno);
    errno = 0;
    EXPECT_EQ(-1, osa_snprintf_s(nullptr, 256, 255, "%d", 5));
    EXPECT_EQ(EFAULT, errno);

    EXPECT_EQ(5, osa_snprintf_s(buffer, 256, 255, "%d-%s", 12, "ab"));
    EXPECT_STREQ("12-ab", buffer);
    // The return value is the full length, 10, although a count of 4 leaves room for three
    // characters and the terminator.
    EXPECT_EQ(10, osa_snprintf_s(buffer, 256, 4, "%s", "0123456789")) << "returns what vsnprintf returns";
    EXPECT_STREQ("012", buffer) << "at most count bytes including the terminator";
}
} // namespace
