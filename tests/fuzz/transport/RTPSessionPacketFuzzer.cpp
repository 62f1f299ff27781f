// Fuzz target: hostile RTP payloads through the RTP client session's stream
// packet checks into an engine that reads every byte it is handed, in both
// hand-over modes (direct on this thread, queued as for "RTPThread").
#include "engine/QVEngine.h"
#include "transport/QVRTPClientSession.h"
#include "transport/rtp/RTPPacket.h"

#include <cstddef>
#include <cstdint>

namespace {

// Touches every byte the session claims is there, so an overread shows.
unsigned Sum(const void* data, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    unsigned s = 0;
    for (size_t i = 0; i < n; ++i)
        s += p[i];
    return s;
}

class ReadingEngine : public CQVEngine {
public:
    CIRTPSession* GetRTPSession(tEngineConnectInfo*) override { return nullptr; }
    void addRTPDestination(unsigned, const tEngineConnectInfo&) override {}
    uint16_t getRTPPort(const CQVConnection*) override { return 0; }
    void processRTPThread() override {}
    CCoder* createCoder() override { return nullptr; }
    int AddReceivedVideoPacket(CQVConnection*, const tQVNetHeader* h, const tQVPacketAVdataHeader* av, const void* d,
                               unsigned) override {
        sink += Sum(d, h->dataSize - av->HeaderSize());
        return 0;
    }
    int AddReceivedAudioPacket(CQVConnection* c, const tQVNetHeader* h, const tQVPacketAVdataHeader* av, const void* d,
                               unsigned t) override {
        return AddReceivedVideoPacket(c, h, av, d, t);
    }
    int ProcessReceiveVideoPacket(CQVConnection* c, const tQVNetHeader* h, const tQVPacketAVdataHeader* av,
                                  const void* d, unsigned t) override {
        return AddReceivedVideoPacket(c, h, av, d, t);
    }
    int ProcessReceiveAudioPacket(CQVConnection* c, const tQVNetHeader* h, const tQVPacketAVdataHeader* av,
                                  const void* d, unsigned t) override {
        return AddReceivedVideoPacket(c, h, av, d, t);
    }
    bool AddReceivedHelloRTPPacket(CQVConnection*, const tQVNetHeader* h, const unsigned char* d) override {
        tQVPacketHelloRTP hello;
        sink += QVParseHelloRTP(d, h->dataSize, hello) ? hello.ownNumber : Sum(d, h->dataSize);
        return true;
    }
    int ProcessReceiveHelloRTPPacket(CQVConnection*, const tQVNetHeader*, const tQVPacketHelloRTP* hello) override {
        sink += hello->ownNumber;
        return 1;
    }
    bool AddReceivedDataDisplayUpdatePacket(CQVConnection*, const tQVNetHeader* h, const unsigned char* d) override {
        sink += Sum(d, h->dataSize);
        return true;
    }
    int ProcessReceiveDataDisplayUpdate(CQVConnection* c, const tQVNetHeader* h, const unsigned char* d) override {
        return AddReceivedDataDisplayUpdatePacket(c, h, d) ? 1 : 0;
    }
    bool AddReceivedFrameDebugInfoPacket(CQVConnection*, const tQVNetHeader* h, const unsigned char* d) override {
        sink += Sum(d, h->dataSize);
        return true;
    }
    int ProcessReceiveFrameDebugInfoPacket(CQVConnection* c, const tQVNetHeader* h, const unsigned char* d) override {
        return AddReceivedFrameDebugInfoPacket(c, h, d) ? 1 : 0;
    }
    volatile unsigned sink = 0;
};

class FuzzSession : public CRTPClientSession {
public:
    void Attach(CQVEngine* engine, bool queued) {
        SetEngine(engine);
        m_bThreadStarted = queued;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    static ReadingEngine engine;
    static FuzzSession direct, queued;
    static bool attached = false;
    if (!attached) {
        direct.Attach(&engine, false);
        queued.Attach(&engine, true);
        attached = true;
    }
    // An exact-size copy, so reading past the payload hits the sanitizer.
    qvrtp::RTPPacket packet(127, data + 1, size - 1, 1, 0, 0x1234, false, 0, nullptr, false, 0, 0, nullptr, 0);
    if (packet.GetCreationError() < 0)
        return 0;
    (data[0] & 1 ? queued : direct).ProcessRTPPacket(nullptr, packet);
    return 0;
}
