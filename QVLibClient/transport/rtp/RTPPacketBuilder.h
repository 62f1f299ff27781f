#pragma once
// Sender state of a session: SSRC, running sequence number and timestamp,
// default header values, the CSRC list and the one buffer each packet is
// built in. The RTCP side reads the SSRC, the counts and the last packet time
// and timestamp for sender reports. One thread at a time (the session's
// send lock in the client).

#include "transport/rtp/RTPMemoryObject.h"
#include "transport/rtp/RTPRandom.h"
#include "transport/rtp/RTPTime.h"

#include <cstddef>
#include <cstdint>

namespace qvrtp {

class RTPPacketBuilder : public RTPMemoryObject {
public:
    RTPPacketBuilder(RTPRandom& rtprand, RTPMemoryManager* mgr = nullptr);
    ~RTPPacketBuilder() override;

    RTPPacketBuilder(const RTPPacketBuilder&) = delete;
    RTPPacketBuilder& operator=(const RTPPacketBuilder&) = delete;

    // -12 when already initialised, -19 for size 0, -1 without memory. Draws
    // SSRC, timestamp and sequence number, in that order.
    int Init(size_t maxpacksize);
    void Destroy();
    // New buffer first (-1 keeps the old one); -19 for size 0. Works before
    // Init too.
    int SetMaximumPacketSize(size_t maxpacksize);

    int AddCSRC(uint32_t csrc);
    int DeleteCSRC(uint32_t csrc);
    void ClearCSRCList();

    // New random SSRC, timestamp and sequence number; counts restart.
    uint32_t CreateNewSSRC();
    // As above, drawing SSRCs until one is not in the source table
    // (Sources is RTPSources, or anything with bool GotEntry(uint32_t)).
    template <class Sources> uint32_t CreateNewSSRC(Sources& sources) {
        uint32_t ssrc;
        do {
            ssrc = rtprnd_.GetRandom32();
        } while (sources.GotEntry(ssrc));
        StartNewSSRC(ssrc);
        return ssrc;
    }

    // With the defaults: -20, -17, -16, -18 when not initialised or a default
    // is missing. Errors leave sequence number, timestamp and counts alone.
    int BuildPacket(const void* data, size_t len);
    int BuildPacket(const void* data, size_t len, uint8_t pt, bool mark, uint32_t timestampinc);
    int BuildPacketEx(const void* data, size_t len, uint16_t hdrextID, const void* hdrextdata, size_t numhdrextwords);
    int BuildPacketEx(const void* data, size_t len, uint8_t pt, bool mark, uint32_t timestampinc, uint16_t hdrextID,
                      const void* hdrextdata, size_t numhdrextwords);

    // The last built packet: the first GetPacketLength() bytes of the buffer.
    uint8_t* GetPacket() const { return buffer_; }
    size_t GetPacketLength() const { return packetlength_; }
    size_t GetMaximumPacketSize() const { return maxpacksize_; }
    bool IsInitialized() const { return init_; }

    // Defaults and direct adjustments used by the session; -20 before Init.
    int SetDefaultPayloadType(uint8_t pt);
    int SetDefaultMark(bool m);
    int SetDefaultTimestampIncrement(uint32_t timestampinc);
    int IncrementTimestamp(uint32_t inc);
    // -18 when no default increment is set.
    int IncrementTimestampDefault();
    // Replaces the drawn SSRC with a predefined one (counts restart).
    int SetSSRC(uint32_t ssrc);

    uint32_t GetSSRC() const { return ssrc_; }
    uint32_t GetTimestamp() const { return timestamp_; }
    uint16_t GetSequenceNumber() const { return seqnr_; }
    uint32_t GetPacketCount() const { return numpackets_; }
    uint32_t GetPayloadOctetCount() const { return numpayloadbytes_; }
    // Wall-clock time and RTP timestamp of the last packet whose timestamp
    // changed (for the sender report's RTP timestamp).
    RTPTime GetPacketTime() const { return lastwallclocktime_; }
    uint32_t GetPacketTimestamp() const { return lastrtptimestamp_; }
    int GetCSRCCount() const { return numcsrcs_; }
    uint32_t GetCSRC(int i) const { return (i >= 0 && i < numcsrcs_) ? csrcs_[i] : 0; }

private:
    void StartNewSSRC(uint32_t ssrc);
    int PrivateBuildPacket(const void* data, size_t len, uint8_t pt, bool mark, uint32_t timestampinc,
                           bool gotextension, uint16_t hdrextID = 0, const void* hdrextdata = nullptr,
                           size_t numhdrextwords = 0);

    RTPRandom& rtprnd_;
    size_t maxpacksize_ = 0;
    uint8_t* buffer_ = nullptr;
    size_t packetlength_ = 0;
    uint32_t numpayloadbytes_ = 0;
    uint32_t numpackets_ = 0;
    bool init_ = false;
    uint32_t ssrc_ = 0;
    uint32_t timestamp_ = 0;
    uint16_t seqnr_ = 0;
    uint32_t defaulttimestampinc_ = 0;
    uint8_t defaultpayloadtype_ = 0;
    bool defaultmark_ = false;
    bool deftsset_ = false;
    bool defptset_ = false;
    bool defmarkset_ = false;
    uint32_t csrcs_[15] = {};
    int numcsrcs_ = 0;
    RTPTime lastwallclocktime_;
    uint32_t lastrtptimestamp_ = 0;
    uint32_t prevrtptimestamp_ = 0;
};

} // namespace qvrtp
