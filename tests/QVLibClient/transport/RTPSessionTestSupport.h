// Edges for the RTP session tests: a receiver that records what the session
// hands it and a client session whose receiver a test may set without a
// socket or a thread. Nothing here needs the engine.
#pragma once

#include "transport/QVRTPClientSession.h"
#include "transport/QVRTPReceiver.h"
#include "transport/rtp/RTPPacket.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rtpsessiontest {

using Bytes = std::vector<uint8_t>;

// One packet the receiver was given: which operation, the header and the
// bytes behind the data pointer (dataSize of them, or the coded bytes for A/V).
struct Handed {
    std::string op;
    uint16_t type = 0;
    uint32_t dataSize = 0;
    Bytes data;
    uint16_t frame = 0;
    CQVConnection* connection = nullptr;
};

class RecordingReceiver : public CIRTPReceiver {
public:
    void OnRTPHelloPacket(CQVConnection* c, const tQVNetHeader* h, const unsigned char* d) override {
        Record("OnRTPHelloPacket", c, h, d);
    }
    void OnRTPVideoPacket(CQVConnection* c, const tQVNetHeader* h, const tQVPacketAVdataHeader* av, const void* d,
                          uint32_t) override {
        RecordAV("OnRTPVideoPacket", c, h, av, d);
    }
    void OnRTPAudioPacket(CQVConnection* c, const tQVNetHeader* h, const tQVPacketAVdataHeader* av, const void* d,
                          uint32_t) override {
        RecordAV("OnRTPAudioPacket", c, h, av, d);
    }
    void OnRTPDataDisplayUpdate(CQVConnection* c, const tQVNetHeader* h, const unsigned char* d) override {
        Record("OnRTPDataDisplayUpdate", c, h, d);
    }
    void OnRTPFrameDebugInfo(CQVConnection* c, const tQVNetHeader* h, const unsigned char* d) override {
        Record("OnRTPFrameDebugInfo", c, h, d);
    }

    std::vector<Handed> Taken() {
        std::lock_guard<std::mutex> g(m_mutex);
        return m_handed;
    }
    void Clear() {
        std::lock_guard<std::mutex> g(m_mutex);
        m_handed.clear();
    }

private:
    void Record(const char* op, CQVConnection* c, const tQVNetHeader* h, const unsigned char* d) {
        Handed x;
        x.op = op;
        x.type = h->packetType;
        x.dataSize = h->dataSize;
        if (d)
            x.data.assign(d, d + h->dataSize);
        x.connection = c;
        std::lock_guard<std::mutex> g(m_mutex);
        m_handed.push_back(std::move(x));
    }
    void RecordAV(const char* op, CQVConnection* c, const tQVNetHeader* h, const tQVPacketAVdataHeader* av,
                  const void* d) {
        Handed x;
        x.op = op;
        x.type = h->packetType;
        x.dataSize = h->dataSize;
        const size_t coded = h->dataSize - av->HeaderSize();
        const uint8_t* p = static_cast<const uint8_t*>(d);
        x.data.assign(p, p + coded);
        x.frame = av->frameNumber;
        x.connection = c;
        std::lock_guard<std::mutex> g(m_mutex);
        m_handed.push_back(std::move(x));
    }
    std::mutex m_mutex;
    std::vector<Handed> m_handed;
};

// A client session whose receiver and connection a test sets directly.
class TestClientSession : public CRTPClientSession {
public:
    void Attach(CIRTPReceiver* receiver, CQVConnection* connection = nullptr) {
        SetReceiver(receiver);
        SetConnection(connection);
    }
    void MarkStopping() { m_bStop.exchange(1); }
    // The library's time to the next RTCP report: the thread's wait ends
    // then unless a packet or a wake-up comes first.
    std::chrono::milliseconds RTCPDelay() {
        CritSectScope scope(&m_lock);
        return std::chrono::milliseconds(static_cast<int64_t>(m_session.GetRTCPDelay().GetDouble() * 1000.0));
    }
    // AddDestination wants its caller to hold the session lock.
    int Probe(uint32_t ip, int port) {
        CritSectScope scope(&m_lock);
        return AddDestination(ip, port);
    }
};

// A received-like RTP packet carrying payload (built, so its receive stamp is 0).
inline std::unique_ptr<qvrtp::RTPPacket> MakePacket(const Bytes& payload, uint16_t seq = 1) {
    return std::make_unique<qvrtp::RTPPacket>(127, payload.data(), payload.size(), seq, 1000, 0x1234, false, 0, nullptr,
                                              false, 0, 0, nullptr, 0);
}

inline Bytes StreamPacket(uint16_t type, uint32_t size, const Bytes& body) {
    Bytes b = {static_cast<uint8_t>(type),      static_cast<uint8_t>(type >> 8),  static_cast<uint8_t>(size),
               static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size >> 16), static_cast<uint8_t>(size >> 24)};
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

} // namespace rtpsessiontest
