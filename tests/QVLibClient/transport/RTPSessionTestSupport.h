// Edges for the RTP session tests: an engine that records what the session
// hands it (queued or direct) and a client session whose hand-over mode and
// engine a test may set without a socket or a thread.
#pragma once

#include "engine/QVEngine.h"
#include "engine/QVPackets.h"
#include "transport/QVRTPClientSession.h"
#include "transport/rtp/RTPPacket.h"

#include <mutex>
#include <string>
#include <vector>

namespace rtpsessiontest {

using Bytes = std::vector<uint8_t>;

// One packet the engine was given: which operation, the header and the bytes
// behind the data pointer (dataSize of them, or the coded bytes for A/V).
struct Handed {
    std::string op;
    uint16_t type = 0;
    uint32_t dataSize = 0;
    Bytes data;
    uint16_t frame = 0;
    CQVConnection* connection = nullptr;
};

class RecordingEngine : public CQVEngine {
public:
    CIRTPSession* GetRTPSession(tEngineConnectInfo*) override { return nullptr; }
    void addRTPDestination(unsigned, const tEngineConnectInfo&) override {}
    uint16_t getRTPPort(const CQVConnection*) override { return 0; }
    void processRTPThread() override {}
    CCoder* createCoder() override { return nullptr; }

    int AddReceivedVideoPacket(CQVConnection* c, const tQVNetHeader* h, const tQVPacketAVdataHeader* av, const void* d,
                               unsigned) override {
        RecordAV("AddReceivedVideoPacket", c, h, av, d);
        return 0;
    }
    int AddReceivedAudioPacket(CQVConnection* c, const tQVNetHeader* h, const tQVPacketAVdataHeader* av, const void* d,
                               unsigned) override {
        RecordAV("AddReceivedAudioPacket", c, h, av, d);
        return 0;
    }
    int ProcessReceiveVideoPacket(CQVConnection* c, const tQVNetHeader* h, const tQVPacketAVdataHeader* av,
                                  const void* d, unsigned) override {
        RecordAV("ProcessReceiveVideoPacket", c, h, av, d);
        return 1;
    }
    int ProcessReceiveAudioPacket(CQVConnection* c, const tQVNetHeader* h, const tQVPacketAVdataHeader* av,
                                  const void* d, unsigned) override {
        RecordAV("ProcessReceiveAudioPacket", c, h, av, d);
        return 1;
    }
    bool AddReceivedHelloRTPPacket(CQVConnection* c, const tQVNetHeader* h, const unsigned char* d) override {
        Record("AddReceivedHelloRTPPacket", c, h, d);
        return true;
    }
    int ProcessReceiveHelloRTPPacket(CQVConnection* c, const tQVNetHeader* h, const tQVPacketHelloRTP* hello) override {
        Bytes b;
        QVWriteHelloRTP(*hello, b);
        Record("ProcessReceiveHelloRTPPacket", c, h, b.data());
        return 1;
    }
    bool AddReceivedDataDisplayUpdatePacket(CQVConnection* c, const tQVNetHeader* h, const unsigned char* d) override {
        Record("AddReceivedDataDisplayUpdatePacket", c, h, d);
        return true;
    }
    int ProcessReceiveDataDisplayUpdate(CQVConnection* c, const tQVNetHeader* h, const unsigned char* d) override {
        Record("ProcessReceiveDataDisplayUpdate", c, h, d);
        return 1;
    }
    bool AddReceivedFrameDebugInfoPacket(CQVConnection* c, const tQVNetHeader* h, const unsigned char* d) override {
        Record("AddReceivedFrameDebugInfoPacket", c, h, d);
        return true;
    }
    int ProcessReceiveFrameDebugInfoPacket(CQVConnection* c, const tQVNetHeader* h, const unsigned char* d) override {
        Record("ProcessReceiveFrameDebugInfoPacket", c, h, d);
        return 1;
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

// A client session whose engine and hand-over mode a test sets directly.
class TestClientSession : public CRTPClientSession {
public:
    void Attach(CQVEngine* engine, bool queued) {
        SetEngine(engine);
        m_bThreadStarted = queued;
    }
    void MarkStopping() { m_bStop.exchange(1); }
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
