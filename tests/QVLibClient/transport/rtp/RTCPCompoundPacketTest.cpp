/*
 * Builds RTCP datagrams octet by octet and checks how RTCPCompoundPacket splits them into typed
 * packet views. Small helpers compose the bytes, Raw wraps them in a raw packet, and Views walks
 * the compound packet into a list the tests can index and cast. Two levels of failure are kept
 * apart: a broken outer structure gives a creation error and no views, while a broken packet body
 * inside a sound structure stays listed with IsKnownFormat false. The tests also pin down who owns
 * the buffer after success and after refusal.
 */
#include "transport/rtp/RTCPCompoundPacket.h"

#include "transport/rtp/RTCPAPPPacket.h"
#include "transport/rtp/RTCPBYEPacket.h"
#include "transport/rtp/RTCPRRPacket.h"
#include "transport/rtp/RTCPSDESPacket.h"
#include "transport/rtp/RTCPSRPacket.h"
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

// Writes the most significant octet first, as network byte order demands: 0x01020304 is appended
// as 1, 2, 3, 4, whatever the byte order of the host.
void Put32(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v >> 24));
    b.push_back(uint8_t(v >> 16));
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// The views must hold everything they read inside the datagram: the raw
// packet is an exact-size heap copy so the sanitizer build catches overreads.
std::unique_ptr<RTPRawPacket> Raw(const Bytes& b, bool rtp = false) {
    // Empty input becomes a null pointer with length 0, so the "empty" case below exercises
    // exactly that pair.
    uint8_t* data = b.empty() ? nullptr : RTPNewBuffer(nullptr, RTPMEM_TYPE_BUFFER_RECEIVEDRTCPPACKET, b.size());
    if (data)
        std::memcpy(data, b.data(), b.size());
    return std::make_unique<RTPRawPacket>(data, b.size(), new RTPIPv4Address(0x7F000001, 4001), RTPTime(1, 0), rtp);
}

// Rewinds first, so the result does not depend on earlier iteration. The pointers are not deleted
// here and are used only while the compound packet is alive.
std::vector<RTCPPacket*> Views(RTCPCompoundPacket& c) {
    std::vector<RTCPPacket*> v;
    c.GotoFirstPacket();
    while (RTCPPacket* p = c.GetNextPacket())
        v.push_back(p);
    return v;
}

// The first octet holds the version in its two lowest bits, the padding flag in 0x04 and the count
// above them, so 0x02 means version 2, no padding, count 0. The length field counts 32-bit words
// minus one: (1 + 1) x 4 = 8 octets.
const Bytes kEmptyRR = {0x02, 201, 0, 1, 0x11, 0x22, 0x33, 0x44};

// The values differ from field to field, so a getter that reads at a wrong offset shows up as a
// mismatch.
Bytes SRWithOneBlock() {
    // count 1 -> first octet 1 x 8 + 2; 52 octets -> length field 12.
    Bytes b = {0x0A, 200, 0, 12};
    Put32(b, 0xAABBCCDD); // sender SSRC
    Put32(b, 3900000000u); // NTP MSW
    Put32(b, 0x80000000u); // NTP LSW
    Put32(b, 123456); // RTP timestamp
    Put32(b, 77); // packet count
    Put32(b, 8800); // octet count
    Put32(b, 0x01020304); // block SSRC
    // The cumulative loss is a signed 24-bit number: 0xFFFFFE - 0x1000000 = -2.
    Append(b, {64, 0xFF, 0xFF, 0xFE}); // fraction 64/256, cumulative -2
    Put32(b, 0x00010005); // extended highest sequence
    Put32(b, 33); // jitter
    Put32(b, 0x12345678); // LSR
    Put32(b, 0x00020000); // DLSR
    return b;
}

TEST(RTCPCompoundPacketTest, EmptyReceiverReportInTheServerLayout) {
    auto raw = Raw(kEmptyRR);
    // The address has to be noted before the compound packet is built, because a successful
    // construction leaves the raw packet with a null data pointer.
    uint8_t* bytes = raw->GetData();
    RTCPCompoundPacket c(*raw);
    ASSERT_EQ(c.GetCreationError(), 0);
    EXPECT_EQ(raw->GetData(), nullptr) << "the compound packet took the bytes over";
    EXPECT_EQ(c.GetCompoundPacketData(), bytes);
    EXPECT_EQ(c.GetCompoundPacketLength(), 8u);
    auto v = Views(c);
    ASSERT_EQ(v.size(), 1u);
    ASSERT_EQ(v[0]->GetPacketType(), RTCPPacket::RR);
    ASSERT_TRUE(v[0]->IsKnownFormat());
    auto* rr = static_cast<RTCPRRPacket*>(v[0]);
    EXPECT_EQ(rr->GetSenderSSRC(), 0x11223344u);
    EXPECT_EQ(rr->GetReceptionReportCount(), 0);
    EXPECT_EQ(rr->GetSSRC(0), 0u) << "no block 0";
}

TEST(RTCPCompoundPacketTest, SenderReportFieldsAndBlock) {
    Bytes b = SRWithOneBlock();
    // The raw packet is a temporary that dies at the end of this line. The views stay readable
    // because the compound packet has taken over the buffer.
    RTCPCompoundPacket c(*Raw(b));
    ASSERT_EQ(c.GetCreationError(), 0);
    auto v = Views(c);
    ASSERT_EQ(v.size(), 1u);
    ASSERT_TRUE(v[0]->IsKnownFormat());
    auto* sr = static_cast<RTCPSRPacket*>(v[0]);
    EXPECT_EQ(sr->GetSenderSSRC(), 0xAABBCCDDu);
    EXPECT_EQ(sr->GetNTPTimestamp().GetMSW(), 3900000000u);
    EXPECT_EQ(sr->GetNTPTimestamp().GetLSW(), 0x80000000u);
    EXPECT_EQ(sr->GetRTPTimestamp(), 123456u);
    EXPECT_EQ(sr->GetSenderPacketCount(), 77u);
    EXPECT_EQ(sr->GetSenderOctetCount(), 8800u);
    EXPECT_EQ(sr->GetReceptionReportCount(), 1);
    EXPECT_EQ(sr->GetSSRC(0), 0x01020304u);
    EXPECT_EQ(sr->GetFractionLost(0), 64);
    EXPECT_EQ(sr->GetLostPacketCount(0), -2) << "24-bit field is sign-extended";
    EXPECT_EQ(sr->GetExtendedHighestSequenceNumber(0), 0x00010005u);
    EXPECT_EQ(sr->GetJitter(0), 33u);
    EXPECT_EQ(sr->GetLSR(0), 0x12345678u);
    EXPECT_EQ(sr->GetDLSR(0), 0x00020000u);

    // Four octets more than one block needs: still listed, unknown format.
    Bytes longer = b;
    // Length field 13 means 56 octets, which matches the grown datagram, so the outer structure
    // holds. One block accounts for only 28 + 24 = 52 of them, so the SR itself is rejected.
    longer[3] = 13;
    Append(longer, {0, 0, 0, 0});
    RTCPCompoundPacket c2(*Raw(longer));
    ASSERT_EQ(c2.GetCreationError(), 0);
    auto v2 = Views(c2);
    ASSERT_EQ(v2.size(), 1u);
    EXPECT_FALSE(v2[0]->IsKnownFormat());
    auto* bad = static_cast<RTCPSRPacket*>(v2[0]);
    EXPECT_EQ(bad->GetSenderSSRC(), 0u) << "reads of an unknown view give 0";
    EXPECT_EQ(bad->GetReceptionReportCount(), 0);
}

// PRIV nests a second length: of its 4 octets, one gives the prefix length, one is the prefix "p"
// and two are the value "vv". Each chunk ends with a zero octet and is filled up to a multiple of
// 4.
Bytes TwoChunkSDES() {
    // Chunk 1: SSRC, CNAME "ab", PRIV prefix "p" value "vv", end, 1 pad (16).
    // Chunk 2: SSRC, NOTE "n", end (8). 4 + 16 + 8 = 28 -> length field 6.
    Bytes b = {0x12, 202, 0, 6};
    Put32(b, 0x0000AAAA);
    Append(b, {1, 2, 'a', 'b', 8, 4, 1, 'p', 'v', 'v', 0, 0});
    Put32(b, 0x0000BBBB);
    Append(b, {7, 1, 'n', 0});
    return b;
}

// The marker for null keeps a missing pointer distinct from an empty string and avoids building a
// std::string from a null pointer.
std::string S(const uint8_t* p, size_t n) {
    return p ? std::string(reinterpret_cast<const char*>(p), n) : std::string("<null>");
}

TEST(RTCPCompoundPacketTest, SDESChunksAndItems) {
    // The SDES needs a report in front of it, since a compound packet that starts with SDES is
    // refused. Its view is therefore at index 1.
    Bytes b = kEmptyRR;
    Append(b, TwoChunkSDES());
    RTCPCompoundPacket c(*Raw(b));
    ASSERT_EQ(c.GetCreationError(), 0);
    auto v = Views(c);
    ASSERT_EQ(v.size(), 2u);
    ASSERT_EQ(v[1]->GetPacketType(), RTCPPacket::SDES);
    auto* sdes = static_cast<RTCPSDESPacket*>(v[1]);
    ASSERT_TRUE(sdes->IsKnownFormat());
    EXPECT_EQ(sdes->GetChunkCount(), 2);

    std::vector<std::string> seen;
    for (bool chunk = sdes->GotoFirstChunk(); chunk; chunk = sdes->GotoNextChunk()) {
        seen.push_back("ssrc " + std::to_string(sdes->GetChunkSSRC()));
        // GotoFirstItem starts again for each chunk, so the items of one source cannot be mixed up
        // with those of the next.
        for (bool item = sdes->GotoFirstItem(); item; item = sdes->GotoNextItem()) {
            std::string line =
                std::to_string(int(sdes->GetItemType())) + ":" + S(sdes->GetItemData(), sdes->GetItemLength());
            if (sdes->GetItemType() == RTCPSDESPacket::PRIV)
                line += " prefix " + S(sdes->GetPRIVPrefixData(), sdes->GetPRIVPrefixLength()) + " value " +
                        S(sdes->GetPRIVValueData(), sdes->GetPRIVValueLength());
            seen.push_back(line);
        }
    }
    // 43690 is 0xAAAA and 48059 is 0xBBBB. The plain item data of PRIV still begins with the
    // prefix length octet, hence \x01 before "pvv"; the PRIV getters split the same octets into
    // prefix and value.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"ssrc 43690", "1:ab", "8:\x01pvv prefix p value vv", "ssrc 48059", "7:n"}));
    EXPECT_FALSE(sdes->GotoNextChunk()) << "past the last chunk";
    EXPECT_EQ(sdes->GetChunkSSRC(), 0x0000BBBBu) << "the current chunk stays";
}

TEST(RTCPCompoundPacketTest, ByeWithReasonAndAppAndUnknownType) {
    Bytes b = kEmptyRR;
    // BYE for two sources with a 5-octet reason: length field 4.
    Append(b, {0x12, 203, 0, 4});
    Put32(b, 1);
    Put32(b, 2);
    Append(b, {5, 'l', 'e', 'a', 'v', 'e', 0, 0});
    // APP subtype 3: count field 3 -> 0x1A, name "QVAP", 4 data octets.
    Append(b, {0x1A, 204, 0, 3});
    Put32(b, 9);
    Append(b, {'Q', 'V', 'A', 'P', 1, 2, 3, 4});
    // Type 205 is unknown to the library.
    Append(b, {0x02, 205, 0, 1, 0, 0, 0, 0});
    RTCPCompoundPacket c(*Raw(b));
    ASSERT_EQ(c.GetCreationError(), 0);
    auto v = Views(c);
    ASSERT_EQ(v.size(), 4u);

    ASSERT_EQ(v[1]->GetPacketType(), RTCPPacket::BYE);
    auto* bye = static_cast<RTCPBYEPacket*>(v[1]);
    ASSERT_TRUE(bye->IsKnownFormat());
    EXPECT_EQ(bye->GetSSRCCount(), 2);
    EXPECT_EQ(bye->GetSSRC(1), 2u);
    ASSERT_TRUE(bye->HasReasonForLeaving());
    EXPECT_EQ(S(bye->GetReasonData(), bye->GetReasonLength()), "leave");

    ASSERT_EQ(v[2]->GetPacketType(), RTCPPacket::APP);
    auto* app = static_cast<RTCPAPPPacket*>(v[2]);
    ASSERT_TRUE(app->IsKnownFormat());
    EXPECT_EQ(app->GetSubType(), 3);
    EXPECT_EQ(app->GetSSRC(), 9u);
    // The name is a fixed field of 4 octets without a terminating zero, so its length is passed by
    // hand.
    EXPECT_EQ(S(app->GetName(), 4), "QVAP");
    EXPECT_EQ(app->GetAPPDataLength(), 4u);

    EXPECT_EQ(v[3]->GetPacketType(), RTCPPacket::Unknown);
    // An unknown type counts as a known format here, so IsKnownFormat alone does not tell a caller
    // that the view can be cast; the packet type must be checked too.
    EXPECT_TRUE(v[3]->IsKnownFormat());
    EXPECT_EQ(v[3]->GetPacketLength(), 8u);
}

// A single structural error discards the whole datagram, even when a valid receiver report comes
// first. No views are handed out and the buffer stays with its previous owner.
TEST(RTCPCompoundPacketTest, MalformedCompoundPacketsAreRefused) {
    auto rr = [](std::initializer_list<uint8_t> tail) {
        Bytes b = kEmptyRR;
        b.insert(b.end(), tail);
        return b;
    };
    Bytes rfc = kEmptyRR;
    // The version is read from the two lowest bits, and 0x80 has both clear.
    rfc[0] = 0x80;
    Bytes sdesfirst = TwoChunkSDES();
    Bytes paddedfirst = kEmptyRR;
    // 0x02 | 0x04 = 0x06 sets the padding flag on the first of two reports, while padding is
    // accepted only on the last packet.
    paddedfirst[0] |= 0x04;
    Append(paddedfirst, kEmptyRR);
    Bytes toolong = kEmptyRR;
    // Length field 2 announces 12 octets where only 8 are present.
    toolong[3] = 2;
    Bytes version1 = kEmptyRR;
    Append(version1, {0x01, 202, 0, 0});
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"3 octets", {0x02, 201, 0}},
        {"RFC 3550 first octet 0x80 reads as version 0", rfc},
        {"starts with SDES", sdesfirst},
        {"padding flag on a packet that is not the last", paddedfirst},
        {"length field past the end", toolong},
        {"one octet after the last packet", rr({0})},
        {"three octets after the last packet", rr({0, 0, 0})},
        {"second packet with version 1", version1},
    };
    for (const Case& c : cases) {
        auto raw = Raw(c.bytes);
        uint8_t* before = raw->GetData();
        RTCPCompoundPacket cp(*raw);
        EXPECT_EQ(cp.GetCreationError(), ERR_RTP_RTCPCOMPOUND_INVALIDPACKET) << c.what;
        EXPECT_TRUE(Views(cp).empty()) << c.what;
        EXPECT_EQ(raw->GetData(), before) << c.what << ": the raw packet keeps its bytes";
    }

    // The bytes are the valid report used above; only the RTP flag differs, so the refusal comes
    // from the flag.
    auto rtpraw = Raw(kEmptyRR, true);
    RTCPCompoundPacket fromrtp(*rtpraw);
    EXPECT_EQ(fromrtp.GetCreationError(), ERR_RTP_RTCPCOMPOUND_INVALIDPACKET);
    EXPECT_NE(rtpraw->GetData(), nullptr) << "an RTP datagram is not parsed";
}

// Every case follows a valid report and has a length field that fits, so the compound packet is
// accepted and only the second view is judged. The type is still reported for a malformed body,
// which is why callers must test IsKnownFormat as well.
TEST(RTCPCompoundPacketTest, MalformedPacketsInsideStayAsUnknownViews) {
    struct Case {
        const char* what;
        // The padding cases share one 16-octet APP and vary its last octet. A count of 4 leaves 12
        // octets, exactly header, SSRC and name; 3 is not a multiple of 4, and 16 would leave no
        // room even for the header.
        Bytes packet;
        RTCPPacket::PacketType type;
        bool known;
    } cases[] = {
        {"SDES item length runs past the end", {0x0A, 202, 0, 2, 0, 0, 0, 1, 1, 9, 'a', 'b'}, RTCPPacket::SDES, false},
        {"SDES chunk without end octet", {0x0A, 202, 0, 2, 0, 0, 0, 1, 1, 2, 'a', 'b'}, RTCPPacket::SDES, false},
        {"SDES count 2, one chunk", {0x12, 202, 0, 2, 0, 0, 0, 1, 1, 1, 'a', 0}, RTCPPacket::SDES, false},
        {"SDES count 1, octets left over",
         {0x0A, 202, 0, 3, 0, 0, 0, 1, 1, 1, 'a', 0, 0, 0, 0, 0},
         RTCPPacket::SDES,
         false},
        {"SDES count 0, 4 octets", {0x02, 202, 0, 0}, RTCPPacket::SDES, true},
        {"SDES one chunk exactly", {0x0A, 202, 0, 2, 0, 0, 0, 1, 1, 1, 'a', 0}, RTCPPacket::SDES, true},
        {"BYE count 2 with one SSRC", {0x12, 203, 0, 1, 0, 0, 0, 1}, RTCPPacket::BYE, false},
        {"BYE reason longer than the packet", {0x0A, 203, 0, 2, 0, 0, 0, 1, 9, 'a', 'b', 'c'}, RTCPPacket::BYE, false},
        {"BYE reason exactly fills", {0x0A, 203, 0, 2, 0, 0, 0, 1, 3, 'a', 'b', 'c'}, RTCPPacket::BYE, true},
        {"APP of 8 octets", {0x02, 204, 0, 1, 0, 0, 0, 1}, RTCPPacket::APP, false},
        {"RR count 1 without block", {0x0A, 201, 0, 1, 0, 0, 0, 1}, RTCPPacket::RR, false},
        {"padding count 3 (not a multiple of 4)",
         {0x06, 204, 0, 3, 0, 0, 0, 1, 'a', 'b', 'c', 'd', 0, 0, 0, 3},
         RTCPPacket::APP,
         false},
        {"padding count 4 on an APP",
         {0x06, 204, 0, 3, 0, 0, 0, 1, 'a', 'b', 'c', 'd', 0, 0, 0, 4},
         RTCPPacket::APP,
         true},
        {"padding count equal to the length",
         {0x06, 204, 0, 3, 0, 0, 0, 1, 'a', 'b', 'c', 'd', 0, 0, 0, 16},
         RTCPPacket::APP,
         false},
    };
    for (const Case& c : cases) {
        Bytes b = kEmptyRR;
        Append(b, c.packet);
        RTCPCompoundPacket cp(*Raw(b));
        ASSERT_EQ(cp.GetCreationError(), 0) << c.what;
        auto v = Views(cp);
        ASSERT_EQ(v.size(), 2u) << c.what;
        EXPECT_EQ(v[1]->GetPacketType(), c.type) << c.what;
        EXPECT_EQ(v[1]->IsKnownFormat(), c.known) << c.what;
        // An SDES view of unknown format must behave as if it had no chunks, so that a caller
        // iterating over it without a check reads no item data.
        if (c.type == RTCPPacket::SDES && !c.known) {
            auto* s = static_cast<RTCPSDESPacket*>(v[1]);
            EXPECT_FALSE(s->GotoFirstChunk()) << c.what;
            EXPECT_EQ(s->GetItemData(), nullptr) << c.what;
        }
    }
    // Padding of 4 leaves no application data.
    Bytes b = kEmptyRR;
    // 16 octets minus 4 of padding, 4 of header, 4 of SSRC and 4 of name leave 0, and the data
    // pointer is null rather than pointing at the padding.
    Append(b, {0x06, 204, 0, 3, 0, 0, 0, 1, 'a', 'b', 'c', 'd', 0, 0, 0, 4});
    RTCPCompoundPacket cp(*Raw(b));
    auto v = Views(cp);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(static_cast<RTCPAPPPacket*>(v[1])->GetAPPDataLength(), 0u);
    EXPECT_EQ(static_cast<RTCPAPPPacket*>(v[1])->GetAPPData(), nullptr);
}

TEST(RTCPCompoundPacketTest, FromBufferKeepsOwnershipOnFailure) {
    Bytes b = kEmptyRR;
    // The false flag leaves the buffer with the caller. That matters here because the memory
    // belongs to the vector, which frees it itself.
    RTCPCompoundPacket borrowed(b.data(), b.size(), false);
    ASSERT_EQ(borrowed.GetCreationError(), 0);
    EXPECT_EQ(borrowed.GetCompoundPacketData(), b.data());
    // Three octets cannot hold a 4-octet RTCP header, so the packet is refused whatever the buffer
    // contains.
    uint8_t* owned = RTPNewBuffer(nullptr, RTPMEM_TYPE_BUFFER_RTCPCOMPOUNDPACKET, 3);
    {
        RTCPCompoundPacket refused(owned, 3, true);
        EXPECT_EQ(refused.GetCreationError(), ERR_RTP_RTCPCOMPOUND_INVALIDPACKET);
        EXPECT_EQ(refused.GetCompoundPacketData(), nullptr);
    }
    // Even with the ownership flag set, a refused packet does not take the buffer. If its
    // destructor had freed it, this call would be a double delete.
    RTPDeleteBuffer(nullptr, owned);
}

} // namespace
