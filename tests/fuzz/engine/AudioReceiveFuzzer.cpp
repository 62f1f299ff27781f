// Feeds a server's audio setups and audio packets, as the dispatcher takes
// them from TCP frames, to the client engine with its CELT coder: subframe
// and frame checks, the input buffer growing, decoding of whatever arrives
// and the PCM handed to the audio target.
// The input is a list of records: kind (even: setup, odd: audio packet), a
// 16-bit little-endian length, then that many payload bytes. A setup
// record's first payload byte picks one of a few methods; the rest is the
// 6-byte setup header. No thread runs.
#include "coder/DataBuffer.h"
#include "engine/QVEngineClient.h"
#include "engine/QVPackets.h"
#include "osa/QVAudioBase.h"
#include "transport/QVConnection.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

class FuzzAudio : public CQVAudioBase {
public:
    void Stop() override {}
    bool StreamAudioBody(int, const CAudioBuffer* buffer) override {
        // Touch every byte handed over, as an output copying it would.
        const uint8_t* p = buffer->GetData();
        for (size_t i = 0, n = buffer->GetDataSize(); i < n; i += 32)
            sum += p[i];
        return true;
    }
    unsigned sum = 0;
};

struct Fixture {
    Fixture() {
        client.SetAudioTarget(&audio);
        connection = new CQVConnection;
        tEngineConnectInfo record;
        record.m_pConnection = connection;
        record.m_uEntityType = QV_ENTITY_SERVER;
        client.AddConnection(&record);
    }
    FuzzAudio audio;
    CQVEngineClient client;
    CQVConnection* connection = nullptr;
};

const char* const kMethods[] = {
    "[I:[2,16,48000,1,3]][ACD:480,120]",
    "[I:[1,16,32000,1,3]][ACD:256,0]",
    "[I:[2,16,96000,1,3]][ACD:512,1500]",
    "[I:[2,16,48000,1,3]][ACD:64,1]",
};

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
            const char* method = kMethods[(payload.empty() ? 0 : payload[0]) % 4];
            if (!payload.empty())
                payload.erase(payload.begin());
            payload.resize(tQVPacketAudioHeader::kSize, 0);
            payload.insert(payload.end(), method, method + std::strlen(method));
            header.packetType = QV_PACKET_AUDIO_SETUP;
        } else {
            header.packetType = QV_PACKET_AUDIO;
        }
        header.dataSize = static_cast<uint32_t>(payload.size());
        f->client.ProcessReceivePacket(f->connection, &header, payload.empty() ? nullptr : payload.data(), 0);
    }
    return 0;
}
