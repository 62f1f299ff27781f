/*
 * Exercises the RTP value types and containers on their own, with no sockets involved: time
 * arithmetic, addresses, both hash tables, SDES items, the version and the raw packet. Tests that
 * check ownership hand a counting allocator to the object, let the object die in an inner block
 * and then expect a balance of zero. The allocator is declared outside that block because the
 * destructors still call it. The hash tests use seven buckets and a modulo index, so collisions
 * can be picked by hand.
 */
#include "transport/rtp/RTCPSDESInfo.h"
#include "transport/rtp/RTPErrors.h"
#include "transport/rtp/RTPHashTable.h"
#include "transport/rtp/RTPIPv4Address.h"
#include "transport/rtp/RTPIPv6Address.h"
#include "transport/rtp/RTPKeyHashTable.h"
#include "transport/rtp/RTPLibraryVersion.h"
#include "transport/rtp/RTPRawPacket.h"
#include "transport/rtp/RTPTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace qvrtp;

namespace {

// Counts live allocations so ownership slips show up as a non-zero balance.
class CountingMemoryManager : public RTPMemoryManager {
public:
    void* AllocateBuffer(size_t n, int) override {
        // malloc(0) may return null, and several empty buffers would then share one map key, so a
        // zero request asks for one byte.
        void* p = std::malloc(n ? n : 1);
        live_[p] = n;
        return p;
    }
    void FreeBuffer(void* p) override {
        // erase gives 0 for a foreign or already freed pointer. ASSERT then returns from this void
        // method before std::free, so such a pointer does not reach the heap.
        ASSERT_EQ(live_.erase(p), 1u) << "freed a pointer the manager did not hand out";
        std::free(p);
    }
    size_t Live() const { return live_.size(); }

private:
    std::map<void*, size_t> live_;
};

TEST(RTPTimeTest, NTPConversionAndArithmetic) {
    RTPTime t(1000, 500000);
    RTPNTPTime n = t.GetNTPTime();
    // NTP counts from 1900, and 2208988800 is the number of seconds from then to 1970. The low
    // word is a fraction of 2^32, so half a second gives 0x80000000.
    EXPECT_EQ(n.GetMSW(), 1000u + 2208988800u);
    EXPECT_EQ(n.GetLSW(), 0x80000000u);
    RTPTime back(n);
    EXPECT_EQ(back.GetSeconds(), 1000u);
    EXPECT_EQ(back.GetMicroSeconds(), 500000u);
    // NTP seconds before 1970 count as no time at all.
    EXPECT_TRUE(RTPTime(RTPNTPTime(2208988799u, 5)).IsZero());

    RTPTime a(5, 900000), b(2, 200000);
    // 900000 + 200000 = 1100000 microseconds, so one second carries: 5 + 2 + 1 = 8, and 100000
    // remain.
    RTPTime sum = a + b;
    EXPECT_EQ(sum.GetSeconds(), 8u);
    EXPECT_EQ(sum.GetMicroSeconds(), 100000u);
    RTPTime diff = a - b;
    EXPECT_EQ(diff.GetSeconds(), 3u);
    EXPECT_EQ(diff.GetMicroSeconds(), 700000u);
    // 100000 - 200000 needs a borrowed second: 1100000 - 200000 = 900000, and 5 - 1 - 2 = 2.
    RTPTime borrow = RTPTime(5, 100000) - RTPTime(2, 200000);
    EXPECT_EQ(borrow.GetSeconds(), 2u);
    EXPECT_EQ(borrow.GetMicroSeconds(), 900000u);
    EXPECT_TRUE((b - a).IsZero()) << "a span never goes negative";
    EXPECT_LT(b, a);
    EXPECT_DOUBLE_EQ(RTPTime(2.25).GetDouble(), 2.25);
    EXPECT_TRUE(RTPTime(-1.0).IsZero());
}

TEST(RTPAddressTest, SameAddressAndSameHost) {
    // b differs from a in port alone, d in host alone, and c is a separate object with equal
    // contents, so the comparison has to go by value.
    RTPIPv4Address a(0x7F000001, 5000), b(0x7F000001, 5002), c(0x7F000001, 5000), d(0x0A000001, 5000);
    EXPECT_TRUE(a.IsFromSameHost(&b));
    EXPECT_FALSE(a.IsSameAddress(&b));
    EXPECT_TRUE(a.IsSameAddress(&c));
    EXPECT_FALSE(a.IsFromSameHost(&d));
    EXPECT_FALSE(a.IsSameAddress(nullptr));
    const uint8_t octets[4] = {127, 0, 0, 1};
    EXPECT_EQ(RTPIPv4Address(octets, 1).GetIP(), 0x7F000001u);

    in6_addr ip6{};
    ip6.s6_addr[15] = 1;
    RTPIPv6Address v6a(ip6, 5000), v6b(ip6, 5002);
    EXPECT_TRUE(v6a.IsFromSameHost(&v6b));
    EXPECT_FALSE(v6a.IsSameAddress(&v6b));
    EXPECT_FALSE(v6a.IsFromSameHost(&a)) << "types never match across families";
    EXPECT_FALSE(a.IsFromSameHost(&v6a));

    CountingMemoryManager mgr;
    RTPAddress* copy = a.CreateCopy(&mgr);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsSameAddress(&a));
    RTPDelete(copy, &mgr);
    RTPAddress* copy6 = v6b.CreateCopy(&mgr);
    ASSERT_NE(copy6, nullptr);
    EXPECT_TRUE(copy6->IsSameAddress(&v6b));
    RTPDelete(copy6, &mgr);
    EXPECT_EQ(mgr.Live(), 0u);
}

unsigned int IndexMod7(const uint32_t& v) { return v % 7; }
// Valid indexes for seven buckets are 0 to 6, so 7 is the first one out of range.
unsigned int BadIndex(const uint32_t&) { return 7; }

using SmallTable = RTPHashTable<uint32_t, IndexMod7, 7>;
using SmallKeyTable = RTPKeyHashTable<const uint32_t, std::string*, IndexMod7, 7>;

// Walks with the table's own cursor, so a position set earlier is lost and the table ends with no
// current element. Position the cursor again before using it after this call.
std::vector<uint32_t> ListOrder(SmallTable& t) {
    std::vector<uint32_t> v;
    for (t.GotoFirstElement(); t.HasCurrentElement(); t.GotoNextElement())
        v.push_back(t.GetCurrentElement());
    return v;
}

TEST(RTPHashTableTest, InsertionOrderCursorAndErrors) {
    CountingMemoryManager mgr;
    {
        SmallTable t(&mgr);
        // 3, 10 and 17 share bucket 3.
        for (uint32_t v : {3u, 10u, 5u, 17u})
            ASSERT_EQ(t.AddElement(v), 0) << v;
        EXPECT_EQ(t.AddElement(10u), ERR_RTP_HASHTABLE_ELEMENTALREADYEXISTS);
        EXPECT_EQ(ListOrder(t), (std::vector<uint32_t>{3, 10, 5, 17}));

        // 10 is the middle of the 3, 10, 17 chain and sits between 3 and 5 in insertion order. Its
        // successor 5 lives in another bucket, which shows that the cursor follows insertion order
        // and not the chain.
        ASSERT_EQ(t.GotoElement(10u), 0);
        ASSERT_EQ(t.DeleteCurrentElement(), 0);
        ASSERT_TRUE(t.HasCurrentElement());
        EXPECT_EQ(t.GetCurrentElement(), 5u) << "cursor moves to the successor";
        EXPECT_EQ(t.DeleteElement(10u), ERR_RTP_HASHTABLE_ELEMENTNOTFOUND);
        EXPECT_EQ(t.GotoElement(17u), 0) << "chain still intact after unlinking its middle";
        EXPECT_EQ(t.GotoElement(3u), 0);
        EXPECT_EQ(ListOrder(t), (std::vector<uint32_t>{3, 5, 17}));

        t.GotoLastElement();
        EXPECT_EQ(t.GetCurrentElement(), 17u);
        t.GotoPreviousElement();
        EXPECT_EQ(t.GetCurrentElement(), 5u);

        t.Clear();
        EXPECT_FALSE(t.HasCurrentElement());
        EXPECT_EQ(t.DeleteCurrentElement(), ERR_RTP_HASHTABLE_NOCURRENTELEMENT);
        EXPECT_EQ(ListOrder(t), std::vector<uint32_t>{});
        // The table takes elements again after Clear, and this one stays in it so that the
        // destructor has an entry to free.
        ASSERT_EQ(t.AddElement(3u), 0);
    }
    EXPECT_EQ(mgr.Live(), 0u) << "entries freed by the destructor";

    RTPHashTable<uint32_t, BadIndex, 7> bad;
    EXPECT_EQ(bad.AddElement(1u), ERR_RTP_HASHTABLE_FUNCTIONRETURNEDINVALIDHASHINDEX);
}

TEST(RTPKeyHashTableTest, KeysValuesAndErrors) {
    std::string one("one"), two("two");
    SmallKeyTable t;
    ASSERT_EQ(t.AddElement(1u, &one), 0);
    // 8 % 7 = 1 puts this key in the bucket of key 1, so lookups must compare the keys themselves.
    ASSERT_EQ(t.AddElement(8u, &two), 0);
    EXPECT_EQ(t.AddElement(8u, &one), ERR_RTP_KEYHASHTABLE_KEYALREADYEXISTS);
    ASSERT_EQ(t.GotoElement(8u), 0);
    EXPECT_EQ(t.GetCurrentKey(), 8u);
    EXPECT_EQ(*t.GetCurrentElement(), "two");
    EXPECT_EQ(t.DeleteElement(8u), 0);
    EXPECT_EQ(t.DeleteElement(8u), ERR_RTP_KEYHASHTABLE_KEYNOTFOUND);
    EXPECT_EQ(t.GotoElement(8u), ERR_RTP_KEYHASHTABLE_KEYNOTFOUND);
    t.Clear();
    EXPECT_EQ(t.DeleteCurrentElement(), ERR_RTP_KEYHASHTABLE_NOCURRENTELEMENT);
    EXPECT_EQ(one, "one") << "values are not freed by Clear";
}

std::string Str(const uint8_t* p, size_t n) {
    return p ? std::string(reinterpret_cast<const char*>(p), n) : std::string();
}
const uint8_t* U(const char* s) { return reinterpret_cast<const uint8_t*>(s); }

TEST(RTCPSDESInfoTest, StandardItemsAreCutAt255AndLengthZeroFrees) {
    CountingMemoryManager mgr;
    {
        RTCPSDESInfo info(&mgr);
        // The length of an SDES item travels in one octet, so 255 is the most it can describe. The
        // other 45 octets are dropped and the call still returns 0.
        std::string big(300, 'x');
        ASSERT_EQ(info.SetCNAME(U(big.c_str()), big.size()), 0);
        size_t len = 0;
        uint8_t* p = info.GetCNAME(&len);
        EXPECT_EQ(len, 255u);
        EXPECT_EQ(Str(p, len), std::string(255, 'x'));
        ASSERT_EQ(info.SetCNAME(U("a"), 0), 0);
        EXPECT_EQ(info.GetCNAME(&len), nullptr);
        EXPECT_EQ(len, 0u);
        ASSERT_EQ(info.SetTool(U("tool"), 4), 0);
        ASSERT_EQ(info.SetPrivateValue(U("p"), 1, U("v"), 1), 0);
        info.Clear();
        uint8_t* tool = info.GetTool(&len);
        EXPECT_EQ(Str(tool, len), "tool") << "Clear keeps the standard items";
    }
    EXPECT_EQ(mgr.Live(), 0u);
}

TEST(RTCPSDESInfoTest, PrivateItems) {
    RTCPSDESInfo info;
    ASSERT_EQ(info.SetPrivateValue(U("pre"), 3, U("first"), 5), 0);
    ASSERT_EQ(info.SetPrivateValue(U("other"), 5, U("x"), 1), 0);
    // Setting a held prefix again replaces its value without moving the entry: "pre" stays older
    // than "other", which is why the newest-first walk below ends with it.
    ASSERT_EQ(info.SetPrivateValue(U("pre"), 3, U("second"), 6), 0);
    uint8_t* v = nullptr;
    size_t vl = 0;
    ASSERT_TRUE(info.GetPrivateValue(U("pre"), 3, &v, &vl));
    EXPECT_EQ(Str(v, vl), "second");
    EXPECT_FALSE(info.GetPrivateValue(U("pr"), 2, &v, &vl));

    // Newest first, one entry per prefix.
    std::vector<std::string> order;
    uint8_t *pp, *pv;
    size_t pl, pvl;
    info.GotoFirstPrivateValue();
    while (info.GetNextPrivateValue(&pp, &pl, &pv, &pvl))
        order.push_back(Str(pp, pl) + "=" + Str(pv, pvl));
    EXPECT_EQ(order, (std::vector<std::string>{"other=x", "pre=second"}));

    EXPECT_EQ(info.DeletePrivatePrefix(U("nope"), 4), ERR_RTP_SDES_PREFIXNOTFOUND);
    EXPECT_EQ(info.DeletePrivatePrefix(U("pre"), 3), 0);
    EXPECT_FALSE(info.GetPrivateValue(U("pre"), 3, &v, &vl));

    info.Clear();
    // Prefixes k0 to k255 fill all 256 places, so k256 is refused for lack of room, while k7 needs
    // no new entry.
    for (int i = 0; i < 256; i++) {
        std::string prefix = "k" + std::to_string(i);
        ASSERT_EQ(info.SetPrivateValue(U(prefix.c_str()), prefix.size(), U("v"), 1), 0) << i;
    }
    EXPECT_EQ(info.SetPrivateValue(U("k256"), 4, U("v"), 1), ERR_RTP_SDES_MAXPRIVITEMS);
    EXPECT_EQ(info.SetPrivateValue(U("k7"), 2, U("new"), 3), 0) << "a held prefix may still change";
}

TEST(RTPLibraryVersionTest, VersionString) {
    RTPLibraryVersion v = RTPLibraryVersion::GetVersion();
    EXPECT_EQ(v.GetMajorNumber(), 3);
    EXPECT_EQ(v.GetMinorNumber(), 9);
    EXPECT_EQ(v.GetDebugNumber(), 1);
    EXPECT_EQ(v.GetVersionString(), "3.9.1");
}

TEST(RTPRawPacketTest, OwnsDataAndAddressThroughTheManager) {
    CountingMemoryManager mgr;
    {
        uint8_t* data = RTPNewBuffer(&mgr, RTPMEM_TYPE_BUFFER_RECEIVEDRTPPACKET, 4);
        RTPAddress* addr = RTPNew<RTPIPv4Address>(&mgr, RTPMEM_TYPE_CLASS_RTPADDRESS, 0x7F000001u, uint16_t(9));
        // The packet gets the same manager that allocated the buffer and the address, since its
        // destructor returns both there: the balance goes from 2 to 0.
        RTPRawPacket raw(data, 4, addr, RTPTime(1, 2), true, &mgr, 1234);
        EXPECT_EQ(raw.GetReceiveStamp(), 1234u);
        EXPECT_TRUE(raw.IsRTP());
        EXPECT_EQ(raw.GetSenderAddress(), addr);
        EXPECT_EQ(mgr.Live(), 2u);
    }
    EXPECT_EQ(mgr.Live(), 0u);
}

} // namespace
