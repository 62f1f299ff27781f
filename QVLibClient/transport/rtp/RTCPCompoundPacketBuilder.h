#pragma once
// Writes one RTCP compound packet from parts (a sender or receiver report with
// report blocks, SDES chunks, APP and BYE packets) in the server's first-octet
// layout (see RTCPPacket.h), never above a maximum size. One build per object:
// InitBuild, the parts, EndBuild. One thread at a time.

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

#include "transport/rtp/RTCPCompoundPacket.h"
#include "transport/rtp/RTCPSDESPacket.h"
#include "transport/rtp/RTPTime.h"

namespace qvrtp {

class RTCPCompoundPacketBuilder : public RTCPCompoundPacket {
public:
    explicit RTCPCompoundPacketBuilder(RTPMemoryManager* mgr = nullptr);
    ~RTCPCompoundPacketBuilder() override;

    // Size below 600 gives -39; EndBuild allocates the buffer.
    int InitBuild(size_t maxPacketSize);
    // Writes into the caller's buffer, which the builder never frees; below 600 gives -35.
    int InitBuild(void* externalBuffer, size_t bufferSize);

    int StartSenderReport(uint32_t senderSSRC, const RTPNTPTime& ntpTimestamp, uint32_t rtpTimestamp,
                          uint32_t packetCount, uint32_t octetCount);
    int StartReceiverReport(uint32_t senderSSRC);
    int AddReportBlock(uint32_t ssrc, uint8_t fractionLost, int32_t packetsLost, uint32_t extHighestSeqNr,
                       uint32_t jitter, uint32_t lsr, uint32_t dlsr);

    int AddSDESSource(uint32_t ssrc);
    int AddSDESNormalItem(RTCPSDESPacket::ItemType type, const void* itemData, uint8_t itemLength);
    int AddSDESPrivateItem(const void* prefixData, uint8_t prefixLength, const void* valueData, uint8_t valueLength);

    int AddBYEPacket(const uint32_t* ssrcs, uint8_t numSSRCs, const void* reasonData, uint8_t reasonLength);
    // name: 4 octets. Data length a multiple of 4.
    int AddAPPPacket(uint8_t subtype, uint32_t ssrc, const uint8_t name[4], const void* appData, size_t appDataLength);

    int EndBuild();

private:
    static constexpr size_t kBlockSize = 24;
    static constexpr int kMaxPerPacket = 31; // the count field holds 5 bits

    struct Report {
        bool isSR = false;
        uint8_t header[24] = {};
        size_t headerLength = 0; // 0 while no report is started
        std::vector<uint8_t> blocks; // kBlockSize octets each
        size_t NumBlocks() const { return blocks.size() / kBlockSize; }
        size_t NeededBytes(size_t numBlocks) const;
    };
    struct SDESSource {
        uint32_t ssrc = 0;
        std::vector<uint8_t> items; // encoded: type, length, data ...
        size_t ChunkBytes(size_t extra) const;
    };
    struct SDES {
        std::list<SDESSource> sources;
        size_t NeededBytes(size_t extraItemBytes, bool extraSource) const;
    };

    size_t OtherBytes(bool report, bool sdes, bool byeApp) const;
    void ResetParts();

    size_t m_maxPacketSize;
    uint8_t* m_buffer;
    bool m_externalBuffer;
    bool m_building;
    bool m_built;
    Report m_report;
    SDES m_sdes;
    std::list<std::vector<uint8_t>> m_byePackets;
    size_t m_byeSize;
    std::list<std::vector<uint8_t>> m_appPackets;
    size_t m_appSize;
};

} // namespace qvrtp
