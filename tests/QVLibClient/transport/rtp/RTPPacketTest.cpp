/*
 * Checks packets in both directions: built from fields and compared octet by octet, and parsed
 * from raw datagrams. Octet 1 has its own layout here, with the marker in bit 0 and a single
 * payload type bit in bit 7, so a payload type does not survive a round trip whole. Constructors
 * report failure through GetCreationError, which has to be looked at before the fields. A
 * successful parse takes the buffer out of the raw packet, while a refused one leaves it there.
 */
#include "transport/rtp/RTPPacket.h"

#include "transport/rtp/RTPErrors.h"
#include "transport/rtp/RTPIPv4Address.h"
#include "transport/rtp/RTPRawPacket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace qvrtp;

namespace {

using Bytes = std::vector<uint8_t>;

std::string Hex(const uint8_t* p, size_t n) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; i++) {
        if (i)
            s += ' ';
        s += d[p[i] >> 4];
        s += d[p[i] & 15];
    }
    return s;
}
std::string Hex(const Bytes& b) { return Hex(b.data(), b.size()); }

// A raw packet owning an exact-size heap copy, so the sanitizer build traps
// any read past the datagram's end.
std::unique_ptr<RTPRawPacket> Raw(const Bytes& b, bool rtp = true, uint32_t stamp = 77) {
    // An empty datagram is passed as a null pointer with length 0. The buffer is allocated with a
    // null manager and the raw packet is given a null manager too, so that allocation and release
    // match.
    uint8_t* data = b.empty() ? nullptr : RTPNewBuffer(nullptr, RTPMEM_TYPE_BUFFER_RECEIVEDRTPPACKET, b.size());
    if (data)
        std::memcpy(data, b.data(), b.size());
    return std::make_unique<RTPRawPacket>(data, b.size(), new RTPIPv4Address(0x7F000001, 4000), RTPTime(10, 20), rtp,
                                          nullptr, stamp);
}

TEST(RTPPacketBuildTest, HandWrittenVectors) {
    const uint8_t payload[] = {'A', 'B'};
    // The final 0 is the maximum size and means no limit.
    RTPPacket p1(127, payload, 2, 0x1234, 0x89ABCDEF, 0x01020304, false, 0, nullptr, false, 0, 0, nullptr, 0);
    ASSERT_EQ(p1.GetCreationError(), 0);
    // Payload type 127 carries only its lowest bit, in bit 7 of octet 1.
    const Bytes want1 = {0x80, 0x80, 0x12, 0x34, 0x89, 0xAB, 0xCD, 0xEF, 0x01, 0x02, 0x03, 0x04, 'A', 'B'};
    EXPECT_EQ(Hex(p1.GetPacketData(), p1.GetPacketLength()), Hex(want1));

    const uint32_t csrc = 0xCAFEBABE;
    const uint8_t ext[4] = {1, 2, 3, 4};
    const uint8_t pay2[] = {0xFF};
    // 0x91 in the result is version 2 (0x80) plus the extension bit (0x10) plus one CSRC. Octet 1
    // is 0x01 because 126 is even, which leaves bit 7 clear, and the marker is set. In all, 12 + 4
    // + 4 + 4 + 1 = 25 octets.
    RTPPacket p2(126, pay2, 1, 0xFFFF, 1, 2, true, 1, &csrc, true, 0xBEDE, 1, ext, 0);
    ASSERT_EQ(p2.GetCreationError(), 0);
    const Bytes want2 = {0x91, 0x01, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0xCA,
                         0xFE, 0xBA, 0xBE, 0xBE, 0xDE, 0x00, 0x01, 0x01, 0x02, 0x03, 0x04, 0xFF};
    EXPECT_EQ(Hex(p2.GetPacketData(), p2.GetPacketLength()), Hex(want2));
    EXPECT_EQ(p2.GetPayloadLength(), 1u);
    EXPECT_EQ(p2.GetPayloadData()[0], 0xFF);
    EXPECT_EQ(p2.GetCSRC(0), csrc);
    EXPECT_EQ(p2.GetCSRC(1), 0u) << "index beyond the count";
    EXPECT_TRUE(p2.GetReceiveTime().IsZero());
}

TEST(RTPPacketBuildTest, RefusedBuilds) {
    // 3990 payload octets and the 12 of the header make the 4002 used in the last two cases, one
    // over the limit and one exactly on it.
    uint8_t big[3990] = {};
    uint32_t csrcs[16] = {};
    struct Case {
        const char* what;
        uint8_t pt;
        uint8_t numcsrcs;
        size_t payloadlen;
        size_t maxsize;
        int want;
    } cases[] = {
        {"payload type 72", 72, 0, 4, 0, ERR_RTP_PACKET_BADPAYLOADTYPE},
        {"payload type 73", 73, 0, 4, 0, ERR_RTP_PACKET_BADPAYLOADTYPE},
        {"payload type 128", 128, 0, 4, 0, ERR_RTP_PACKET_BADPAYLOADTYPE},
        {"16 CSRCs", 96, 16, 4, 0, ERR_RTP_PACKET_TOOMANYCSRCS},
        {"4002 bytes for 4000", 96, 0, 3990, 4000, ERR_RTP_PACKET_DATAEXCEEDSMAXSIZE},
        {"4002 bytes for 4002", 96, 0, 3990, 4002, 0},
    };
    for (const Case& c : cases) {
        RTPPacket p(c.pt, big, c.payloadlen, 1, 2, 3, false, c.numcsrcs, csrcs, false, 0, 0, nullptr, c.maxsize);
        EXPECT_EQ(p.GetCreationError(), c.want) << c.what;
        // A refused build must not report a length, or a caller that skipped the error check might
        // send that many octets.
        if (c.want < 0) {
            EXPECT_EQ(p.GetPacketLength(), 0u) << c.what;
        }
    }
    RTPPacket nobuf(96, big, 4, 1, 2, 3, false, 0, nullptr, false, 0, 0, nullptr, nullptr, 100);
    EXPECT_EQ(nobuf.GetCreationError(), ERR_RTP_PACKET_EXTERNALBUFFERNULL);
    uint8_t buf[16];
    RTPPacket nosize(96, big, 4, 1, 2, 3, false, 0, nullptr, false, 0, 0, nullptr, buf, 0);
    EXPECT_EQ(nosize.GetCreationError(), ERR_RTP_PACKET_ILLEGALBUFFERSIZE);
    // 4 + 12 = 16 fills buf exactly. The packet is written straight into the caller's buffer, so
    // buf must outlive it; one more payload octet makes 17 and is refused.
    RTPPacket fits(96, big, 4, 1, 2, 3, false, 0, nullptr, false, 0, 0, nullptr, buf, sizeof(buf));
    EXPECT_EQ(fits.GetCreationError(), 0);
    EXPECT_EQ(fits.GetPacketData(), buf);
    RTPPacket toobig(96, big, 5, 1, 2, 3, false, 0, nullptr, false, 0, 0, nullptr, buf, sizeof(buf));
    EXPECT_EQ(toobig.GetCreationError(), ERR_RTP_PACKET_DATAEXCEEDSMAXSIZE);
}

TEST(RTPPacketParseTest, ServerLayoutOfOctetOne) {
    struct Case {
        uint8_t octet1;
        bool marker;
        uint8_t pt;
    } cases[] = {{0x81, true, 1}, {0x7E, false, 0}, {0x80, false, 1}, {0x01, true, 0}, {0xFF, true, 1}};
    // 0x7E sets bits 1 to 6 only and reads as no marker and type 0, which shows that those bits
    // are ignored. 0x81 sets both outer bits and gives marker and type 1. Each round needs a new
    // raw packet, since parsing empties it.
    for (const Case& c : cases) {
        auto raw = Raw({0x80, c.octet1, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3});
        RTPPacket p(*raw);
        ASSERT_EQ(p.GetCreationError(), 0) << "octet 1 " << int(c.octet1);
        EXPECT_EQ(p.HasMarker(), c.marker) << "octet 1 " << int(c.octet1);
        EXPECT_EQ(p.GetPayloadType(), c.pt) << "octet 1 " << int(c.octet1);
        EXPECT_EQ(p.GetPayloadLength(), 0u);
        EXPECT_EQ(p.GetExtendedSequenceNumber(), 1u);
        EXPECT_EQ(p.GetTimestamp(), 2u);
        EXPECT_EQ(p.GetSSRC(), 3u);
        EXPECT_EQ(raw->GetData(), nullptr) << "the packet took the bytes over";
        EXPECT_EQ(raw->GetDataLength(), 0u);
    }
}

TEST(RTPPacketParseTest, FieldsOfAFullPacketAndPadding) {
    // Two CSRCs, an extension of 2 words, 3 payload octets and 4 octets of
    // padding.
    const Bytes b = {0xB2, 0x81, 0xAB, 0xCD, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0,
                     0,    0,    9,    0,    0,    0,    10,   0x10, 0x01, 0x00, 0x02, 1,    2,
                     3,    4,    5,    6,    7,    8,    'x',  'y',  'z',  0,    0,    0,    4};
    // 0xB2 is version 2 (0x80), padding (0x20), extension (0x10) and two CSRCs. Of the 39 octets,
    // 12 are header, 8 CSRCs, 4 extension header, 8 extension data and 4 padding, the last of
    // which holds the padding length. That leaves 3 of payload, while the packet length still
    // counts all 39.
    auto raw = Raw(b, true, 4242);
    RTPPacket p(*raw);
    ASSERT_EQ(p.GetCreationError(), 0);
    EXPECT_EQ(p.GetCSRCCount(), 2);
    EXPECT_EQ(p.GetCSRC(0), 9u);
    EXPECT_EQ(p.GetCSRC(1), 10u);
    EXPECT_TRUE(p.HasExtension());
    EXPECT_EQ(p.GetExtensionID(), 0x1001);
    EXPECT_EQ(p.GetExtensionLength(), 8u);
    EXPECT_EQ(Hex(p.GetExtensionData(), 8), "01 02 03 04 05 06 07 08");
    EXPECT_EQ(p.GetPayloadLength(), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p.GetPayloadData()), 3), "xyz");
    EXPECT_EQ(p.GetPacketLength(), b.size());
    EXPECT_EQ(p.GetSequenceNumber(), 0xABCD);
    EXPECT_EQ(p.GetTimestamp(), 0x11223344u);
    EXPECT_EQ(p.GetSSRC(), 0x55667788u);
    EXPECT_EQ(p.GetReceiveStamp(), 4242u);
    EXPECT_EQ(p.GetReceiveTime(), RTPTime(10, 20));
}

TEST(RTPPacketParseTest, MalformedPacketsAreRefusedAndTheRawPacketKeepsItsBytes) {
    const Bytes hdr = {0x80, 0x00, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3};
    // Copies the valid header, replaces octet 0 to set version and flag bits, and appends the
    // tail, so each case differs from a good packet in little else.
    auto with = [&](std::initializer_list<uint8_t> tail, uint8_t octet0) {
        Bytes b = hdr;
        b[0] = octet0;
        b.insert(b.end(), tail);
        return b;
    };
    // Each case breaks one length or flag rule. Padding of 13 in a 13-octet packet would reach
    // into the header. Count 2 needs 12 + 8 = 20 octets where 16 exist. With one CSRC the
    // extension header would end at 12 + 4 + 4 = 20, past the 18 present. The first case has a
    // good header and is refused for its rtp flag alone.
    struct Case {
        const char* what;
        Bytes bytes;
        bool rtp;
    } cases[] = {
        {"not from the RTP socket", hdr, false},
        {"empty", {}, true},
        {"11 octets", Bytes(hdr.begin(), hdr.end() - 1), true},
        {"version 0", with({}, 0x00), true},
        {"version 1", with({}, 0x40), true},
        {"version 3", with({}, 0xC0), true},
        {"padding length 0", with({1, 2, 0}, 0xA0), true},
        {"padding longer than the packet", with({1, 2, 200}, 0xA0), true},
        {"padding eats the header", with({13}, 0xA0), true},
        {"CSRC count past the end", with({0, 0, 0, 1}, 0x82), true},
        {"15 CSRCs in 12 octets", with({}, 0x8F), true},
        {"extension header missing", with({0xBE, 0xDE}, 0x90), true},
        {"extension length past the end", with({0xBE, 0xDE, 0x00, 0x02, 1, 2, 3, 4}, 0x90), true},
        {"extension length 0xFFFF", with({0xBE, 0xDE, 0xFF, 0xFF}, 0x90), true},
        {"CSRCs push the extension past the end", with({0, 0, 0, 1, 0xBE, 0xDE}, 0x91), true},
    };
    for (const Case& c : cases) {
        auto raw = Raw(c.bytes, c.rtp);
        uint8_t* before = raw->GetData();
        RTPPacket p(*raw);
        EXPECT_EQ(p.GetCreationError(), ERR_RTP_PACKET_INVALIDPACKET) << c.what;
        // Ownership moves only on success. After a refusal the raw packet must still hold the same
        // pointer and length, as its destructor is then the one to free the buffer.
        EXPECT_EQ(raw->GetData(), before) << c.what;
        EXPECT_EQ(raw->GetDataLength(), c.bytes.size()) << c.what;
        EXPECT_EQ(p.GetPacketData(), nullptr) << c.what;
    }
}

TEST(RTPPacketParseTest, RoundTripOfABuiltPacket) {
    const uint32_t csrcs[3] = {7, 8, 9};
    const uint8_t ext[8] = {9, 9, 9, 9, 8, 8, 8, 8};
    const uint8_t pay[5] = {1, 2, 3, 4, 5};
    RTPPacket built(127, pay, 5, 65535, 0xFFFFFFFF, 0xA5A5A5A5, true, 3, csrcs, true, 7, 2, ext, 0);
    ASSERT_EQ(built.GetCreationError(), 0);
    // The bytes are copied into a new buffer because built keeps its own and the raw packet needs
    // one it can give away.
    auto raw = Raw(Bytes(built.GetPacketData(), built.GetPacketData() + built.GetPacketLength()));
    RTPPacket p(*raw);
    ASSERT_EQ(p.GetCreationError(), 0);
    EXPECT_EQ(p.GetPayloadType(), 1) << "127 reads back as its lowest bit";
    EXPECT_TRUE(p.HasMarker());
    EXPECT_EQ(p.GetSequenceNumber(), 65535);
    EXPECT_EQ(p.GetTimestamp(), 0xFFFFFFFFu);
    EXPECT_EQ(p.GetSSRC(), 0xA5A5A5A5u);
    EXPECT_EQ(p.GetCSRC(2), 9u);
    EXPECT_EQ(p.GetExtensionLength(), 8u);
    EXPECT_EQ(Hex(p.GetPayloadData(), p.GetPayloadLength()), "01 02 03 04 05");
}

} // namespace
