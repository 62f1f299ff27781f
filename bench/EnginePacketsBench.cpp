// Stream packet reading and the engine's hand-over, beside the bare calls
// they replace: the bounds-checked A/V header and ping parsers beside a memcpy
// of the same bytes into a packed struct, and posting a received frame as a
// command beside the plain allocation and copy it amounts to.
#include "engine/QVEngineCmd.h"
#include "engine/QVPackets.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

#pragma pack(push, 1)
struct PackedAV {
    uint16_t frame, timestamp, flags, count;
};
struct PackedPing {
    uint32_t v[6];
    uint8_t opaque[16];
};
#pragma pack(pop)

std::vector<uint8_t> AvBytes() {
    std::vector<uint8_t> b;
    QVWriteAVdataHeader({1234, 99, 0x0201, 4}, b);
    b.resize(1300, 0xAB);
    return b;
}

void BM_ParseAVdataHeader(benchmark::State& state) {
    std::vector<uint8_t> b = AvBytes();
    for (auto _ : state) {
        tQVPacketAVdataHeader h;
        benchmark::DoNotOptimize(QVParseAVdataHeader(b.data(), b.size(), h));
        benchmark::DoNotOptimize(h);
    }
}
BENCHMARK(BM_ParseAVdataHeader);

void BM_MemcpyAVdataHeader(benchmark::State& state) {
    std::vector<uint8_t> b = AvBytes();
    for (auto _ : state) {
        PackedAV h;
        std::memcpy(&h, b.data(), sizeof h);
        benchmark::DoNotOptimize(h);
    }
}
BENCHMARK(BM_MemcpyAVdataHeader);

void BM_ParsePing(benchmark::State& state) {
    std::vector<uint8_t> b;
    QVWritePing(QVMakePingRequest(1, 2, 3), b);
    for (auto _ : state) {
        tQVPacketPing p;
        benchmark::DoNotOptimize(QVParsePing(b.data(), b.size(), p));
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_ParsePing);

void BM_MemcpyPing(benchmark::State& state) {
    std::vector<uint8_t> b;
    QVWritePing(QVMakePingRequest(1, 2, 3), b);
    for (auto _ : state) {
        PackedPing p;
        std::memcpy(&p, b.data(), sizeof p);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_MemcpyPing);

void BM_MakeReceivedPacketCommand(benchmark::State& state) {
    std::vector<uint8_t> payload = AvBytes();
    tQVNetHeader h;
    h.packetType = QV_PACKET_VIDEO;
    h.dataSize = static_cast<uint32_t>(payload.size());
    for (auto _ : state) {
        CQVEngineCmd* cmd = CQVEngineCmd::MakeReceivedPacket(nullptr, h, payload.data(), 0);
        benchmark::DoNotOptimize(cmd);
        delete cmd;
    }
}
BENCHMARK(BM_MakeReceivedPacketCommand);

void BM_NewAndCopyPayload(benchmark::State& state) {
    std::vector<uint8_t> payload = AvBytes();
    for (auto _ : state) {
        unsigned char* copy = new unsigned char[payload.size()];
        std::memcpy(copy, payload.data(), payload.size());
        benchmark::DoNotOptimize(copy);
        delete[] copy;
    }
}
BENCHMARK(BM_NewAndCopyPayload);

} // namespace

BENCHMARK_MAIN();
