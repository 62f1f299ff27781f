// Feeds a server's video setups and video packets, as the dispatcher takes
// them from TCP frames, to the client engine with an H.264 coder: frame
// assembly, loss counting, early packets and decoding of whatever arrives.
// The input is a list of records: kind (even: setup, odd: video packet),
// a 16-bit little-endian length, then that many payload bytes. A setup
// record's payload is the 18-byte setup header; the method is fixed.
// No thread runs.
#include "engine/QVEngineClient.h"
#include "engine/QVPackets.h"
#include "transport/QVConnection.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

class FuzzDisplay : public CQVDisplayBase {
public:
    void DrawScreen(CVideoBuffer* picture, const FRAME_TYPE&) override {
        // Touch every byte the engine hands over, as a target copying it would.
        const uint8_t* p = picture->GetData();
        for (size_t i = 0, n = picture->GetDataSize(); i < n; i += 64)
            sum += p[i];
    }
    bool WasVideoReceived() override { return sum != 0; }
    unsigned sum = 0;
};

struct Fixture {
    Fixture() {
        client.SetVideoTarget(&display);
        connection = new CQVConnection;
        tEngineConnectInfo record;
        record.m_pConnection = connection;
        record.m_uEntityType = QV_ENTITY_SERVER;
        client.AddConnection(&record);
    }
    FuzzDisplay display;
    CQVEngineClient client;
    CQVConnection* connection = nullptr;
};

const char kMethod[] = "[I:[64,64,1,3]][HD]";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture* f = new Fixture;
    size_t at = 0;
    for (int records = 0; records < 64 && at + 3 <= size; ++records) {
        const uint8_t kind = data[at];
        size_t n = static_cast<size_t>(data[at + 1] | (data[at + 2] << 8));
        at += 3;
        if (n > size - at)
            n = size - at;
        std::vector<uint8_t> payload(data + at, data + at + n);
        at += n;
        tQVNetHeader header;
        if (kind % 2 == 0) {
            payload.resize(tQVPacketScreenHeader::kSize, 0);
            payload.insert(payload.end(), kMethod, kMethod + sizeof kMethod);
            header.packetType = QV_PACKET_VIDEO_SETUP;
        } else {
            header.packetType = QV_PACKET_VIDEO;
        }
        header.dataSize = static_cast<uint32_t>(payload.size());
        f->client.ProcessReceivePacket(f->connection, &header, payload.empty() ? nullptr : payload.data(), 0);
    }
    return 0;
}
