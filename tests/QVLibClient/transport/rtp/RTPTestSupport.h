#pragma once
// Edges for the RTP library tests: a clock stepped by hand, a random source that
// plays back chosen values, and makers of raw datagrams as a transmitter would
// hand them to the source table.

#include <cstring>
#include <deque>
#include <vector>

#include "transport/rtp/RTPClock.h"
#include "transport/rtp/RTPIPv4Address.h"
#include "transport/rtp/RTPMemoryManager.h"
#include "transport/rtp/RTPPacket.h"
#include "transport/rtp/RTPRandom.h"
#include "transport/rtp/RTPRawPacket.h"

namespace rtptest {

class ManualClock : public qvrtp::RTPClock {
public:
    explicit ManualClock(qvrtp::RTPTime start = qvrtp::RTPTime::CurrentTime()) : m_now(start) {}
    qvrtp::RTPTime Now() const override { return m_now; }
    void Advance(double seconds) { m_now = qvrtp::RTPTime(m_now.GetDouble() + seconds); }
    void Set(const qvrtp::RTPTime& t) { m_now = t; }

private:
    qvrtp::RTPTime m_now;
};

// GetRandomDouble plays the queued values, then repeats the fallback; the integer
// forms count up so drawn SSRCs differ.
class ScriptedRandom : public qvrtp::RTPRandom {
public:
    explicit ScriptedRandom(double fallback = 0.5) : m_fallback(fallback) {}
    void Queue(double v) { m_doubles.push_back(v); }
    void SetFallback(double v) { m_fallback = v; }
    uint8_t GetRandom8() override { return static_cast<uint8_t>(GetRandom32()); }
    uint16_t GetRandom16() override { return static_cast<uint16_t>(GetRandom32()); }
    uint32_t GetRandom32() override { return m_counter += 0x01000193u; }
    double GetRandomDouble() override {
        if (m_doubles.empty())
            return m_fallback;
        const double v = m_doubles.front();
        m_doubles.pop_front();
        return v;
    }

private:
    std::deque<double> m_doubles;
    double m_fallback;
    uint32_t m_counter = 0x1234;
};

inline std::vector<uint8_t> RTPBytes(uint32_t ssrc, uint16_t seq, uint32_t timestamp, size_t payloadLen = 4,
                                     const std::vector<uint32_t>& csrcs = {}) {
    std::vector<uint8_t> payload(payloadLen, 0x55);
    qvrtp::RTPPacket p(1, payload.data(), payload.size(), seq, timestamp, ssrc, false,
                       static_cast<uint8_t>(csrcs.size()), csrcs.data(), false, 0, 0, nullptr, 0);
    return std::vector<uint8_t>(p.GetPacketData(), p.GetPacketData() + p.GetPacketLength());
}

inline qvrtp::RTPRawPacket* MakeRaw(const std::vector<uint8_t>& bytes, const qvrtp::RTPAddress& from,
                                    const qvrtp::RTPTime& when, bool rtp) {
    uint8_t* data = nullptr;
    if (!bytes.empty()) {
        data = qvrtp::RTPNewBuffer(nullptr, 0, bytes.size());
        std::memcpy(data, bytes.data(), bytes.size());
    }
    return new qvrtp::RTPRawPacket(data, bytes.size(), from.CreateCopy(nullptr), when, rtp);
}

inline const qvrtp::RTPIPv4Address kServer(0x7F000001u, 6000);

} // namespace rtptest
