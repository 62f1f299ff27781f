// Independent check of the packet code against Wireshark's dissectors. The
// game server's RTP and RTCP headers differ from RFC 3550 in one octet each;
// the test rewrites just those octets into the RFC layout before writing the
// pcap, so tshark must agree on every other field our code reads or writes.

#include "transport/rtp/RTCPAPPPacket.h"
#include "transport/rtp/RTCPBYEPacket.h"
#include "transport/rtp/RTCPCompoundPacket.h"
#include "transport/rtp/RTCPSDESPacket.h"
#include "transport/rtp/RTCPSRPacket.h"
#include "transport/rtp/RTPByteOrder.h"
#include "transport/rtp/RTPErrors.h"
#include "transport/rtp/RTPPacketBuilder.h"
#include "transport/rtp/RTPRandomRand48.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cctype>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace qvrtp;

namespace {

using Bytes = std::vector<uint8_t>;

#ifdef VL_TSHARK_PATH
const char* kTshark = VL_TSHARK_PATH;
#else
// With no path from the build, SetUp skips these tests.
const char* kTshark = nullptr;
#endif

// The port alone decides how tshark reads a datagram: Dissect binds this one to its RTP dissector
// and the next to RTCP.
constexpr uint16_t kRTPPort = 40000;
constexpr uint16_t kRTCPPort = 40001;

// Network byte order, as used in the IP, UDP, RTP and RTCP fields.
void Put16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
void Put32(Bytes& b, uint32_t v) {
    Put16(b, uint16_t(v >> 16));
    Put16(b, uint16_t(v));
}
void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
// Low octet first, for the pcap file's own header and record fields. Readers learn the byte order
// from the magic number, so these fields must agree with it.
void PutLE16(std::string& s, uint16_t v) {
    s += char(v & 0xFF);
    s += char(v >> 8);
}
void PutLE32(std::string& s, uint32_t v) {
    PutLE16(s, uint16_t(v));
    PutLE16(s, uint16_t(v >> 16));
}

// A classic pcap of raw IPv4 datagrams (link type 101), one UDP datagram per
// record, 127.0.0.1 to itself.
class PcapWriter {
public:
    // The file header is written on construction, so records can simply be appended. It holds the
    // magic number, format version 2.4, two unused zero fields, the largest record length and the
    // link type.
    PcapWriter() {
        PutLE32(out_, 0xA1B2C3D4u);
        PutLE16(out_, 2);
        PutLE16(out_, 4);
        PutLE32(out_, 0);
        PutLE32(out_, 0);
        PutLE32(out_, 65535);
        PutLE32(out_, 101);
    }
    void Add(uint16_t port, const Bytes& payload) {
        Bytes d;
        // The IP length field has 16 bits, so a payload can have at most 65535 - 28 = 65507
        // octets.
        const uint16_t total = uint16_t(20 + 8 + payload.size());
        Append(d, {0x45, 0});
        Put16(d, total);
        Append(d, {0, 1, 0, 0, 64, 17, 0, 0, 127, 0, 0, 1, 127, 0, 0, 1});
        // The header checksum is the complement of the one's complement sum of its 16-bit words,
        // taken while octets 10 and 11 are still zero. For an 80-octet payload the words add up to
        // 0x18380, folding the carry gives 0x8381, and 0x7C7E is stored.
        uint32_t sum = 0;
        for (size_t i = 0; i < 20; i += 2)
            sum += (uint32_t(d[i]) << 8) | d[i + 1];
        // Adds the carries above bit 15 back in until none are left.
        while (sum >> 16)
            sum = (sum & 0xFFFF) + (sum >> 16);
        d[10] = uint8_t(~sum >> 8);
        d[11] = uint8_t(~sum);
        // Source and destination port are the same, so the port rule given to tshark matches
        // either way.
        Put16(d, port);
        Put16(d, port);
        Put16(d, uint16_t(8 + payload.size()));
        // A zero UDP checksum means that none was computed, which IPv4 allows.
        Put16(d, 0);
        Append(d, payload);
        // The record's seconds field counts 1, 2, 3, which gives the packets distinct, rising
        // times.
        PutLE32(out_, ++count_);
        PutLE32(out_, 0);
        // Captured and original length are equal, which marks the record as not cut short.
        PutLE32(out_, uint32_t(d.size()));
        PutLE32(out_, uint32_t(d.size()));
        out_.append(reinterpret_cast<const char*>(d.data()), d.size());
    }
    bool Write(const std::string& path) const {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            return false;
        bool ok = std::fwrite(out_.data(), 1, out_.size(), f) == out_.size();
        // fclose comes first in the condition so that the file is closed even after a short write.
        // Its own result counts too, because buffered data may fail to reach the disk at that
        // point.
        return std::fclose(f) == 0 && ok;
    }

private:
    std::string out_;
    uint32_t count_ = 0;
};

// Runs tshark over the pcap and gives, per field, every occurrence of every
// record in order. Columns are tab-separated, occurrences joined with '|'.
std::map<std::string, std::vector<std::string>> Dissect(const std::string& pcap,
                                                        const std::vector<std::string>& fields) {
    // The command runs through a shell with path and field names unquoted, so these must stay free
    // of spaces and shell characters. The quotes around '|' keep the shell from reading it as a
    // pipe.
    std::string cmd = std::string(kTshark) + " -n -r " + pcap + " -d udp.port==" + std::to_string(kRTPPort) +
                      ",rtp -d udp.port==" + std::to_string(kRTCPPort) +
                      ",rtcp -T fields -E occurrence=a -E aggregator='|'";
    for (const auto& f : fields)
        cmd += " -e " + f;
    cmd += " 2>/dev/null";
    std::map<std::string, std::vector<std::string>> result;
    FILE* p = popen(cmd.c_str(), "r");
    // A failed start gives an empty map. The tests notice through their check of the version
    // field, which comes first.
    if (!p)
        return result;
    std::string out;
    char buf[4096];
    size_t n;
    // Reads to the end of the output before pclose, so tshark is not cut off while still writing.
    while ((n = std::fread(buf, 1, sizeof(buf), p)) > 0)
        out.append(buf, n);
    pclose(p);
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        size_t start = 0;
        // One column per field, in the order of the -e options. For three fields, a line of a|b,
        // tab, tab, c gives the first field a and b, the second nothing and the third c.
        for (size_t i = 0; i < fields.size(); i++) {
            size_t end = line.find('\t', start);
            std::string col = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
            // After the last tab, start moves to the end of the line, so columns that are absent
            // read as empty.
            start = end == std::string::npos ? line.size() : end + 1;
            std::istringstream items(col);
            std::string item;
            // Empty items are dropped, so a packet without a field leaves no gap, and lists line
            // up by occurrence and not by packet. A text value containing '|' or a tab would be
            // split, so test strings must avoid both.
            while (std::getline(items, item, '|'))
                if (!item.empty())
                    result[fields[i]].push_back(item);
        }
    }
    return result;
}

// tshark prints SSRCs in hex, counts in decimal: compare as numbers.
std::vector<std::string> Numbers(const std::vector<std::string>& v) {
    // Base 0 lets strtoll take the 0x prefix as hex and plain digits as decimal: 0xdeadbeef
    // becomes 3735928559. The signed type keeps -3 as -3.
    std::vector<std::string> out;
    for (const auto& s : v)
        out.push_back(std::to_string(std::strtoll(s.c_str(), nullptr, 0)));
    return out;
}

// Goes through long long so that 0xDEADBEEF stays positive and a negative loss keeps its sign, in
// the same form that Numbers produces.
template <class T> std::string N(T v) { return std::to_string(static_cast<long long>(v)); }

class TsharkCrossCheck : public ::testing::Test {
protected:
    void SetUp() override {
        if (!kTshark || access(kTshark, X_OK) != 0)
            GTEST_SKIP() << "tshark is not installed; the cross-check needs it";
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/qvrtp-tshark-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        // TearDown runs after a skipped or failed SetUp as well, and dir_ is then still empty.
        if (!dir_.empty()) {
            // rmdir removes just empty directories, so the capture has to go first.
            unlink((dir_ + "/c.pcap").c_str());
            rmdir(dir_.c_str());
        }
    }
    std::string Pcap() const { return dir_ + "/c.pcap"; }

    std::string dir_;
};

// The server's first RTCP octet (count x 8 + padding x 4 + version) in RFC
// 3550's order (version x 64 + padding x 32 + count), packet by packet.
Bytes ToRFCRTCP(Bytes b) {
    size_t off = 0;
    // Needs a whole 4-octet header before reading the length. Each step moves on by at least 4
    // octets, so the loop ends even for a length of 0.
    while (off + 4 <= b.size()) {
        const uint8_t o = b[off];
        // 0x12, count 2 and version 2 in the server's order, becomes 0x82. The APP packet's 0x2A
        // becomes 0x85.
        b[off] = uint8_t(((o & 0x03) << 6) | (((o >> 2) & 1) << 5) | (o >> 3));
        // The length field counts 32-bit words less one, so the sender report's 18 means 19 * 4 =
        // 76 octets.
        off += (size_t(RTPRead16(&b[off + 2])) + 1) * 4;
    }
    return b;
}

TEST_F(TsharkCrossCheck, RTCPCompoundFieldsAgree) {
    // Sender report with two blocks, SDES with two chunks, BYE with a
    // reason, APP: in the server's layout.
    Bytes c = {uint8_t(2 * 8 + 2), 200};
    // 28 octets of header, SSRC and sender information plus two blocks of 24 each make 76 octets,
    // or 18 in the length field.
    Put16(c, uint16_t((28 + 48) / 4 - 1));
    Put32(c, 0xDEADBEEF);
    Put32(c, 3912345678u);
    Put32(c, 0x40000000u);
    Put32(c, 987654321u);
    Put32(c, 1234);
    Put32(c, 567890);
    // The two blocks differ in each field, so mixing up their indexes would show in the
    // comparison.
    for (uint32_t i = 0; i < 2; i++) {
        Put32(c, 0x01020300u + i);
        c.push_back(uint8_t(10 + i));
        // The cumulative loss is a signed 24-bit number. A negative first value checks the sign
        // extension; the second block carries 256.
        if (i == 0)
            Append(c, {0xFF, 0xFF, 0xFD}); // -3
        else
            Append(c, {0x00, 0x01, 0x00});
        Put32(c, 0x00020010u + i);
        Put32(c, 44 + i);
        Put32(c, 0xAABB0000u + i);
        Put32(c, 0x00018000u + i);
    }
    // The length octet stays 0 until both chunks are in place and is filled in below.
    Bytes sdes = {uint8_t(2 * 8 + 2), 202, 0, 0};
    Put32(sdes, 0xDEADBEEF);
    Append(sdes, {1, 9});
    for (char ch : std::string("user@host"))
        sdes.push_back(uint8_t(ch));
    // The item of type 8 is a PRIV item. Its length of 6 covers one octet for the prefix length,
    // the 2-octet prefix and the 3-octet value. The closing 0 ends the chunk's item list.
    Append(sdes, {2, 3, 'B', 'o', 'b', 8, 6, 2, 'q', 'v', 'x', 'y', 'z', 0});
    // A chunk has to end on a 32-bit boundary: this one reaches 33 octets and is padded to 36.
    while (sdes.size() % 4)
        sdes.push_back(0);
    Put32(sdes, 0x0BADF00D);
    Append(sdes, {7, 2, 'h', 'i', 0});
    while (sdes.size() % 4)
        sdes.push_back(0);
    // 48 octets in total give 48 / 4 - 1 = 11. The value fits in the low length octet, so the high
    // one stays 0.
    sdes[3] = uint8_t(sdes.size() / 4 - 1);
    Append(c, sdes);
    Bytes bye = {uint8_t(1 * 8 + 2), 203, 0, 3};
    Put32(bye, 0xDEADBEEF);
    Append(bye, {6, 'g', 'o', 'o', 'd', 'b', 'y', 0});
    Append(c, bye);
    // In an APP packet the count bits carry the subtype, here 5.
    Bytes app = {uint8_t(5 * 8 + 2), 204, 0, 3};
    Put32(app, 0xDEADBEEF);
    Append(app, {'Q', 'V', 'R', 'T', 9, 8, 7, 6});
    Append(c, app);

    // What our views read.
    RTCPCompoundPacket cp(c.data(), c.size(), false);
    ASSERT_EQ(cp.GetCreationError(), 0) << RTPGetErrorString(cp.GetCreationError());
    // Keyed by tshark's field names. Values are appended in packet order because tshark lists its
    // occurrences that way, and the comparison is by position.
    std::map<std::string, std::vector<std::string>> ours;
    cp.GotoFirstPacket();
    while (RTCPPacket* p = cp.GetNextPacket()) {
        ASSERT_TRUE(p->IsKnownFormat());
        const uint8_t* raw = p->GetPacketData();
        ours["rtcp.pt"].push_back(N(raw[1]));
        // Turns the size back into the header's form, so 76 octets are recorded as 18.
        ours["rtcp.length"].push_back(N(p->GetPacketLength() / 4 - 1));
        if (p->GetPacketType() == RTCPPacket::SR) {
            auto* sr = static_cast<RTCPSRPacket*>(p);
            ours["rtcp.rc"].push_back(N(sr->GetReceptionReportCount()));
            ours["rtcp.senderssrc"].push_back(N(sr->GetSenderSSRC()));
            ours["rtcp.timestamp.ntp.msw"].push_back(N(sr->GetNTPTimestamp().GetMSW()));
            ours["rtcp.timestamp.ntp.lsw"].push_back(N(sr->GetNTPTimestamp().GetLSW()));
            ours["rtcp.timestamp.rtp"].push_back(N(sr->GetRTPTimestamp()));
            ours["rtcp.sender.packetcount"].push_back(N(sr->GetSenderPacketCount()));
            ours["rtcp.sender.octetcount"].push_back(N(sr->GetSenderOctetCount()));
            for (int i = 0; i < sr->GetReceptionReportCount(); i++) {
                // Report blocks, SDES chunks, BYE and APP share this field name, so the list ends
                // up with six SSRCs from four packets.
                ours["rtcp.ssrc.identifier"].push_back(N(sr->GetSSRC(i)));
                ours["rtcp.ssrc.fraction"].push_back(N(sr->GetFractionLost(i)));
                ours["rtcp.ssrc.cum_nr"].push_back(N(sr->GetLostPacketCount(i)));
                ours["rtcp.ssrc.ext_high"].push_back(N(sr->GetExtendedHighestSequenceNumber(i)));
                ours["rtcp.ssrc.jitter"].push_back(N(sr->GetJitter(i)));
                ours["rtcp.ssrc.lsr"].push_back(N(sr->GetLSR(i)));
                ours["rtcp.ssrc.dlsr"].push_back(N(sr->GetDLSR(i)));
            }
        } else if (p->GetPacketType() == RTCPPacket::SDES) {
            auto* s = static_cast<RTCPSDESPacket*>(p);
            ours["rtcp.sc"].push_back(N(s->GetChunkCount()));
            for (bool ch = s->GotoFirstChunk(); ch; ch = s->GotoNextChunk()) {
                ours["rtcp.ssrc.identifier"].push_back(N(s->GetChunkSSRC()));
                for (bool it = s->GotoFirstItem(); it; it = s->GotoNextItem()) {
                    ours["rtcp.sdes.type"].push_back(N(s->GetItemType()));
                    ours["rtcp.sdes.length"].push_back(N(s->GetItemLength()));
                    // tshark reports a PRIV item's prefix apart and puts just the value under the
                    // text field, while the item length still covers the whole 6 octets.
                    if (s->GetItemType() == RTCPSDESPacket::PRIV) {
                        ours["rtcp.sdes.prefix.length"].push_back(N(s->GetPRIVPrefixLength()));
                        ours["rtcp.sdes.prefix.string"].push_back(
                            std::string(reinterpret_cast<char*>(s->GetPRIVPrefixData()), s->GetPRIVPrefixLength()));
                        ours["rtcp.sdes.text"].push_back(
                            std::string(reinterpret_cast<char*>(s->GetPRIVValueData()), s->GetPRIVValueLength()));
                    } else {
                        ours["rtcp.sdes.text"].push_back(
                            std::string(reinterpret_cast<char*>(s->GetItemData()), s->GetItemLength()));
                    }
                }
                ours["rtcp.sdes.type"].push_back("0"); // tshark lists each chunk's end item
            }
        } else if (p->GetPacketType() == RTCPPacket::BYE) {
            auto* b = static_cast<RTCPBYEPacket*>(p);
            ours["rtcp.sc"].push_back(N(b->GetSSRCCount()));
            for (int i = 0; i < b->GetSSRCCount(); i++)
                ours["rtcp.ssrc.identifier"].push_back(N(b->GetSSRC(i)));
            // tshark files the reason under the SDES text fields.
            ours["rtcp.sdes.length"].push_back(N(b->GetReasonLength()));
            ours["rtcp.sdes.text"].push_back(
                std::string(reinterpret_cast<char*>(b->GetReasonData()), b->GetReasonLength()));
        } else if (p->GetPacketType() == RTCPPacket::APP) {
            auto* a = static_cast<RTCPAPPPacket*>(p);
            ours["rtcp.app.subtype"].push_back(N(a->GetSubType()));
            ours["rtcp.ssrc.identifier"].push_back(N(a->GetSSRC()));
            // The name is four characters without a terminator, so the length has to be given.
            ours["rtcp.app.name"].push_back(std::string(reinterpret_cast<char*>(a->GetName()), 4));
            char hex[3];
            std::string data;
            for (size_t i = 0; i < a->GetAPPDataLength(); i++) {
                // Two hex digits per octet without separators, so 9, 8, 7, 6 becomes 09080706.
                std::snprintf(hex, sizeof(hex), "%02x", a->GetAPPData()[i]);
                data += hex;
            }
            ours["rtcp.app.data"].push_back(data);
        }
    }

    PcapWriter w;
    // Just the copy for the capture is rewritten; the values in ours were read from the server's
    // layout.
    w.Add(kRTCPPort, ToRFCRTCP(c));
    ASSERT_TRUE(w.Write(Pcap()));
    std::vector<std::string> fields;
    for (const auto& kv : ours)
        fields.push_back(kv.first);
    fields.push_back("rtcp.version");
    auto theirs = Dissect(Pcap(), fields);
    // Checked ahead of the other fields, so that a failed run or a wrong rewrite stops the test
    // here instead of as a mismatch in each field.
    ASSERT_EQ(theirs["rtcp.version"], (std::vector<std::string>{"2", "2", "2", "2"}))
        << "tshark did not see four RTCP packets; is the rewrite right?";

    const std::set<std::string> textual = {"rtcp.sdes.text", "rtcp.sdes.prefix.string", "rtcp.app.name",
                                           "rtcp.app.data"};
    for (const auto& kv : ours) {
        // A field tshark did not report reads as an empty list and so fails the comparison.
        const auto& got = theirs[kv.first];
        if (textual.count(kv.first))
            EXPECT_EQ(got, kv.second) << kv.first;
        else
            EXPECT_EQ(Numbers(got), kv.second) << kv.first;
    }
}

TEST_F(TsharkCrossCheck, RTPFieldsAgree) {
    // The fixed seed repeats the same SSRC, first sequence number and first timestamp on each run.
    RTPRandomRand48 rnd(2024);
    RTPPacketBuilder b(rnd);
    ASSERT_EQ(b.Init(1400), 0);
    // CSRCs added once go into each packet built afterwards, hence the count of 2 expected
    // throughout.
    ASSERT_EQ(b.AddCSRC(0x11111111), 0);
    ASSERT_EQ(b.AddCSRC(0x22222222), 0);

    struct Sent {
        uint16_t seq;
        uint32_t ts, ssrc;
        bool marker;
        size_t payload;
        bool ext;
    };
    std::vector<Sent> sent;
    PcapWriter w;
    const uint8_t extdata[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (int i = 0; i < 6; i++) {
        std::string payload(20 + 7 * i, char('a' + i));
        const bool marker = i % 2 == 1;
        const bool ext = i == 3;
        // Read before the build call, because building moves the sequence number and timestamp on
        // to the next packet's values.
        Sent s{b.GetSequenceNumber(), b.GetTimestamp(), b.GetSSRC(), marker, payload.size(), ext};
        // The extension's length is counted in 32-bit words, so 2 covers the 8 octets of extdata.
        // Packet 3 carries both a marker and an extension.
        int status = ext ? b.BuildPacketEx(payload.data(), payload.size(), 127, marker, 3000, 0x4242, extdata, 2)
                         : b.BuildPacket(payload.data(), payload.size(), 127, marker, 3000);
        ASSERT_EQ(status, 0) << RTPGetErrorString(status);
        Bytes pkt(b.GetPacket(), b.GetPacket() + b.GetPacketLength());
        // The one octet the server lays out differently: marker in bit 0 and
        // the payload type's lowest bit in bit 7 become RFC 3550's marker in
        // bit 7 and the full payload type (127, known to the test) below.
        ASSERT_EQ(pkt[1] & 0x7E, 0) << "bits 1-6 go out clear";
        ASSERT_EQ((pkt[1] >> 7) & 1, 1) << "lowest bit of 127";
        ASSERT_EQ(pkt[1] & 1, marker ? 1 : 0);
        // With a marker the octet changes from 0x81 to 0xFF, without one from 0x80 to 0x7F.
        pkt[1] = uint8_t((marker ? 0x80 : 0) | 127);
        w.Add(kRTPPort, pkt);
        sent.push_back(s);
    }
    ASSERT_TRUE(w.Write(Pcap()));
    auto theirs =
        Dissect(Pcap(), {"rtp.version", "rtp.seq", "rtp.timestamp", "rtp.ssrc", "rtp.marker", "rtp.p_type", "rtp.cc",
                         "rtp.csrc.item", "rtp.ext", "rtp.ext.profile", "rtp.ext.len", "rtp.payload"});
    ASSERT_EQ(theirs["rtp.version"].size(), sent.size()) << "tshark did not dissect every packet as RTP";
    std::vector<std::string> seq, ts, ssrc, marker, pt, cc, csrc, ext, extprof, extlen, paylen;
    for (const Sent& s : sent) {
        seq.push_back(N(s.seq));
        ts.push_back(N(s.ts));
        ssrc.push_back(N(s.ssrc));
        marker.push_back(s.marker ? "1" : "0");
        pt.push_back("127");
        cc.push_back("2");
        csrc.push_back(N(0x11111111));
        csrc.push_back(N(0x22222222));
        ext.push_back(s.ext ? "1" : "0");
        // Packets without an extension add nothing here, as Dissect drops empty columns, so both
        // lists hold a single entry.
        if (s.ext) {
            extprof.push_back(N(0x4242));
            extlen.push_back("2");
        }
        paylen.push_back(N(s.payload));
    }
    EXPECT_EQ(Numbers(theirs["rtp.seq"]), seq);
    EXPECT_EQ(Numbers(theirs["rtp.timestamp"]), ts);
    EXPECT_EQ(Numbers(theirs["rtp.ssrc"]), ssrc);
    std::vector<std::string> m;
    // A boolean may be printed as a word or as a digit, so both forms are reduced to 1 or 0 before
    // the comparison.
    for (const auto& v : theirs["rtp.marker"])
        m.push_back(v == "True" || v == "1" ? "1" : "0");
    EXPECT_EQ(m, marker);
    EXPECT_EQ(Numbers(theirs["rtp.p_type"]), pt);
    EXPECT_EQ(Numbers(theirs["rtp.cc"]), cc);
    EXPECT_EQ(Numbers(theirs["rtp.csrc.item"]), csrc);
    std::vector<std::string> e;
    for (const auto& v : theirs["rtp.ext"])
        e.push_back(v == "True" || v == "1" ? "1" : "0");
    EXPECT_EQ(e, ext);
    EXPECT_EQ(Numbers(theirs["rtp.ext.profile"]), extprof);
    EXPECT_EQ(Numbers(theirs["rtp.ext.len"]), extlen);
    std::vector<std::string> pl;
    for (const auto& v : theirs["rtp.payload"]) {
        // Hex octets, with or without colons.
        size_t digits = 0;
        // Counting just hex digits makes both forms equal: 20 octets are 40 digits, with or
        // without the 19 colons. This compares payload lengths, not contents.
        for (char ch : v)
            digits += std::isxdigit(static_cast<unsigned char>(ch)) ? 1 : 0;
        pl.push_back(N(digits / 2));
    }
    EXPECT_EQ(pl, paylen);
}

} // namespace
