/*
 * Checks the 6-byte wire form of tQVNetHeader in both directions against a table of fixed bytes,
 * and the inputs that QVNetHeaderDecode must refuse. Encoding and decoding are each compared with
 * the table, not with each other, so the same mistake in both cannot cancel out.
 */
#include "transport/QVNetHeader.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

struct HeaderCase {
    uint16_t type;
    uint32_t size;
    std::array<unsigned char, 6> wire;
};

// Little-endian on the wire whatever the host order.
const HeaderCase kHeaderCases[] = {
    {0, 0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {1, 4, {0x01, 0x00, 0x04, 0x00, 0x00, 0x00}},
    {23, 1420, {0x17, 0x00, 0x8C, 0x05, 0x00, 0x00}},
    {0x1234, 0x89ABCDEF, {0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89}},
    {0xFFFF, 0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
};

TEST(QVNetHeaderTest, EncodesAndDecodesLittleEndianWireForm) {
    for (const HeaderCase& c : kHeaderCases) {
        tQVNetHeader h{};
        h.packetType = c.type;
        h.dataSize = c.size;
        std::array<unsigned char, 6> out{};
        QVNetHeaderEncode(h, out.data());
        EXPECT_EQ(out, c.wire) << "type " << c.type << " size " << c.size;

        tQVNetHeader back{};
        ASSERT_TRUE(QVNetHeaderDecode(c.wire.data(), c.wire.size(), &back));
        // Packed fields are copied out: gtest binds references to its arguments.
        const uint16_t type = back.packetType;
        const uint32_t size = back.dataSize;
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(size, c.size);
    }
}

TEST(QVNetHeaderTest, DecodeRefusesShortOrMissingInput) {
    const unsigned char bytes[6] = {1, 2, 3, 4, 5, 6};
    tQVNetHeader untouched{};
    untouched.packetType = 77;
    untouched.dataSize = 99;
    // Lengths 0 to 5 all fall short of the 6-byte header; the 77 and 99 set beforehand show that a
    // refused decode leaves the output as it was.
    for (size_t length = 0; length < 6; ++length) {
        tQVNetHeader h = untouched;
        EXPECT_FALSE(QVNetHeaderDecode(bytes, length, &h)) << "length " << length;
        const uint16_t type = h.packetType;
        const uint32_t size = h.dataSize;
        EXPECT_EQ(type, 77) << "length " << length;
        EXPECT_EQ(size, 99u) << "length " << length;
    }
    tQVNetHeader h{};
    // The length is a full 6 here, so only the null pointer can cause the refusal.
    EXPECT_FALSE(QVNetHeaderDecode(nullptr, 6, &h));
    EXPECT_FALSE(QVNetHeaderDecode(bytes, 6, nullptr));
}

} // namespace
