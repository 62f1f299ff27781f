// Fuzz target: hostile RTP payloads through the RTP client session's stream
// packet checks into a receiver that reads every byte it is handed, as the
// engine's receiver copies them.
#include "transport/QVRTPClientSession.h"
#include "transport/QVRTPReceiver.h"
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

class ReadingReceiver : public CIRTPReceiver {
public:
    void OnRTPHelloPacket(CQVConnection*, const tQVNetHeader* h, const unsigned char* d) override {
        sink += Sum(d, h->dataSize);
    }
    void OnRTPVideoPacket(CQVConnection*, const tQVNetHeader* h, const tQVPacketAVdataHeader* av, const void* d,
                          uint32_t) override {
        sink += Sum(d, h->dataSize - av->HeaderSize());
    }
    void OnRTPAudioPacket(CQVConnection* c, const tQVNetHeader* h, const tQVPacketAVdataHeader* av, const void* d,
                          uint32_t t) override {
        OnRTPVideoPacket(c, h, av, d, t);
    }
    void OnRTPDataDisplayUpdate(CQVConnection*, const tQVNetHeader* h, const unsigned char* d) override {
        sink += Sum(d, h->dataSize);
    }
    void OnRTPFrameDebugInfo(CQVConnection*, const tQVNetHeader* h, const unsigned char* d) override {
        sink += Sum(d, h->dataSize);
    }
    volatile unsigned sink = 0;
};

class FuzzSession : public CRTPClientSession {
public:
    void Attach(CIRTPReceiver* receiver) { SetReceiver(receiver); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ReadingReceiver receiver;
    static FuzzSession session;
    static bool attached = false;
    if (!attached) {
        session.Attach(&receiver);
        attached = true;
    }
    // An exact-size copy, so reading past the payload hits the sanitizer.
    qvrtp::RTPPacket packet(127, data, size, 1, 0, 0x1234, false, 0, nullptr, false, 0, 0, nullptr, 0);
    if (packet.GetCreationError() < 0)
        return 0;
    session.ProcessRTPPacket(nullptr, packet);
    return 0;
}
