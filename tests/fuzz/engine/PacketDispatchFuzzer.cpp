// Feeds arbitrary payloads to every stream packet parser and, as received
// frames, to the engine's dispatch. The first two bytes pick the packet type.
#include "engine/QVEngine.h"
#include "engine/QVPackets.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Gives the dispatch no RTP session, no port and no coder, so packets are handled with null
// wherever one of these objects is asked for.
class FuzzEngine : public CQVEngine {
public:
    ~FuzzEngine() override { m_bTerminating.store(true); }
    CIRTPSession* GetRTPSession(tEngineConnectInfo*) override { return nullptr; }
    void addRTPDestination(unsigned, const tEngineConnectInfo&) override {}
    uint16_t getRTPPort(const CQVConnection*) override { return 0; }
    void processRTPThread() override {}
    CCoder* createCoder() override { return nullptr; }
};

// Hands the same bytes to each parser whatever type the input names, so a payload reaches them all
// without its first two bytes having to match. Return values are ignored, since refusing the bytes
// is a valid answer.
void ParseAll(const uint8_t* d, size_t n) {
    tQVPacketID id;
    QVParseID(d, n, id);
    tQVPacketScreenHeader screen;
    tQVPacketAudioHeader audio;
    std::string method;
    QVParseVideoSetup(d, n, screen, method);
    QVParseAudioSetup(d, n, audio, method);
    tQVPacketAVdataHeader av;
    QVParseAVdataHeader(d, n, av);
    tQVPacketInputSetup setup;
    QVParseInputSetup(d, n, setup);
    tQVInputPacket input;
    // Both values of the flag are tried, so both readings of the same bytes are covered; the
    // display update below is treated alike.
    QVParseInput(d, n, true, input);
    QVParseInput(d, n, false, input);
    tQVPacketPing ping;
    QVParsePing(d, n, ping);
    tQVPacketHelloRTP hello;
    QVParseHelloRTP(d, n, hello);
    tQVPacketGameEvent event;
    QVParseGameEvent(d, n, event);
    tQVPacketPauseControl pause;
    QVParsePauseControl(d, n, pause);
    tQVPacketDataDisplaySetup hudSetup;
    QVParseDataDisplaySetup(d, n, hudSetup);
    tQVPacketDataDisplayUpdate hudUpdate;
    QVParseDataDisplayUpdate(d, n, true, hudUpdate);
    QVParseDataDisplayUpdate(d, n, false, hudUpdate);
    _tQVPacketFrameReport report;
    QVParseFrameReport(d, n, report);
    std::vector<tQVInputHistoryEntry> history;
    QVParseInputHistory(d, n, history);
    _tQVPacketSave save;
    QVParseSave(d, n, save);
    _tQVPacketPauseConfirm confirm;
    QVParsePauseConfirm(d, n, confirm);
    std::vector<tQVFrameDebugItem> debug;
    QVParseFrameDebugInfo(d, n, debug);
    _tQVPacketLocalPlayerSlot slot;
    QVParseLocalPlayerSlot(d, n, slot);
    _tQVPacketSaveResponse response;
    QVParseSaveResponse(d, n, response);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    // One engine serves all inputs, so whatever a packet changes in it is still there for the
    // next.
    static FuzzEngine* engine = new FuzzEngine;
    const uint8_t* payload = data + 2;
    const size_t n = size - 2;
    ParseAll(payload, n);

    tQVNetHeader header;
    // Little-endian: the bytes 0x02 0x01 give 0x0102, which is 258. The size below counts the
    // payload alone, without these two bytes.
    header.packetType = static_cast<uint16_t>(data[0] | (data[1] << 8));
    header.dataSize = static_cast<uint32_t>(n);
    // An exact-size copy, so reading past the payload is caught.
    std::vector<unsigned char> copy(payload, payload + n);
    // The packet comes with no connection, and an empty payload goes in as null with a dataSize of
    // 0.
    engine->ProcessReceivePacket(nullptr, &header, copy.empty() ? nullptr : copy.data(), 0);
    // Ping requests alone are also given to this second entry point, with the same header and
    // bytes.
    if (header.packetType == QV_PACKET_PING_REQ)
        engine->OnReceivePacket(nullptr, &header, copy.data());
    return 0;
}
