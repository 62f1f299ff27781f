// The RTP session's sending side, as the engine uses it for a connection:
// send one packet and keep the time-increment check of the RTP timestamp.
// CRTPSession implements it; engine tests give a fake.
#pragma once

#include <cstddef>
#include <cstdint>

class CIRTPSession {
public:
    // Sends data as the payload of one RTP packet. 0 or more on success, a
    // negative RTP library error code (qvrtp::RTPGetErrorString) on failure.
    // Takes the session's lock; engine thread or the thread submitting input.
    virtual int SendSinglePacket(const void* data, size_t length, uint8_t payloadType, bool marker,
                                 uint32_t timestampIncrement) = 0;
    // Millisecond time of the last RTP timestamp advance.
    virtual uint32_t GetLastTimeIncrementCheck() = 0;
    virtual void UpdateLastTimeIncrementCheck(uint32_t nowMs) = 0;
    // Bytes per second over the last whole second, for the diagnostics.
    virtual uint32_t GetInBandwidthBytesPerSecond() const { return 0; }
    virtual uint32_t GetOutBandwidthBytesPerSecond() const { return 0; }

protected:
    ~CIRTPSession() = default;
};
