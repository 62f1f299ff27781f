// The RTP receive path per datagram: the source table's ProcessRawPacket plus
// taking the packet out again, beside parsing the same datagram alone and beside
// the copy a transmitter makes of it. Also one RTCP report built by the RTCP
// packet builder beside writing a report of that size by hand.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "transport/rtp/RTCPCompoundPacket.h"
#include "transport/rtp/RTCPPacketBuilder.h"
#include "transport/rtp/RTPIPv4Address.h"
#include "transport/rtp/RTPPacket.h"
#include "transport/rtp/RTPPacketBuilder.h"
#include "transport/rtp/RTPRandomRand48.h"
#include "transport/rtp/RTPRawPacket.h"
#include "transport/rtp/RTPSources.h"

using namespace qvrtp;

namespace {

const RTPIPv4Address kFrom(0x7F000001u, 6000);

// Returns a copy of the bytes because the packet that built them is gone on return. The timestamp
// moves 3000 per sequence number, so seq 2 gives 6000.
std::vector<uint8_t> Datagram(uint16_t seq, size_t payload) {
    std::vector<uint8_t> p(payload, 0x5A);
    RTPPacket pk(1, p.data(), p.size(), seq, seq * 3000u, 0x11223344u, false, 0, nullptr, false, 0, 0, nullptr, 0);
    return std::vector<uint8_t>(pk.GetPacketData(), pk.GetPacketData() + pk.GetPacketLength());
}

// Gives the raw packet its own heap copy of the bytes and of the address. The callers delete only
// the packet, so d stays reusable for the next iteration.
RTPRawPacket* Raw(const std::vector<uint8_t>& d, bool rtp = true) {
    uint8_t* copy = new uint8_t[d.size()];
    std::memcpy(copy, d.data(), d.size());
    return new RTPRawPacket(copy, d.size(), kFrom.CreateCopy(nullptr), RTPTime(1000, 0), rtp);
}

void BM_SourceTableReceive(benchmark::State& state) {
    RTPSources sources;
    uint16_t seq = 1;
    std::vector<uint8_t> d = Datagram(seq, static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        // Patches the sequence number in place, high byte first, instead of building a new
        // datagram: 258 is stored as 1, 2. The timestamp stays that of the first datagram.
        d[2] = static_cast<uint8_t>(seq >> 8);
        d[3] = static_cast<uint8_t>(seq);
        // Wraps from 65535 to 0, as RTP sequence numbers do.
        seq++;
        RTPRawPacket* raw = Raw(d);
        sources.ProcessRawPacket(raw, static_cast<RTPTransmitter*>(nullptr), false);
        delete raw;
        // Emptying the table every round keeps queued packets from piling up over the run. Packets
        // taken out belong to the caller, hence the delete.
        if (sources.GotoFirstSourceWithData()) {
            while (RTPPacket* p = sources.GetNextPacket())
                delete p;
        }
    }
    // Counts payload bytes only; the header is copied too but left out of the rate.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_SourceTableReceive)->Arg(1400)->Arg(4000);

void BM_ParseOnly(benchmark::State& state) {
    const std::vector<uint8_t> d = Datagram(1, static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        // The allocation and copy in Raw are timed here as in the receive benchmark, so the
        // difference between the two is the table's work.
        RTPRawPacket* raw = Raw(d);
        RTPPacket* p = new RTPPacket(*raw);
        benchmark::DoNotOptimize(p->GetPayloadLength());
        delete p;
        delete raw;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ParseOnly)->Arg(1400)->Arg(4000);

void BM_BareCopy(benchmark::State& state) {
    const std::vector<uint8_t> d = Datagram(1, static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        uint8_t* copy = new uint8_t[d.size()];
        std::memcpy(copy, d.data(), d.size());
        benchmark::DoNotOptimize(copy);
        delete[] copy;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_BareCopy)->Arg(1400)->Arg(4000);

void BM_BuildReceiverReport(benchmark::State& state) {
    RTPRandomRand48 random(1);
    // With no probation, the single datagram below is enough for its sender to count as a valid
    // source.
    RTPSources sources(RTPSources::ProbationNone);
    RTPPacketBuilder rtp(random);
    rtp.Init(4000);
    // The table's own SSRC comes from the packet builder, so Init has to run first.
    sources.CreateOwnSSRC(rtp.GetSSRC());
    RTPRawPacket* raw = Raw(Datagram(1, 16));
    sources.ProcessRawPacket(raw, static_cast<RTPTransmitter*>(nullptr), false);
    delete raw;
    RTCPPacketBuilder builder(sources, rtp);
    builder.Init(4000, 1.0 / 90000, "bench@host", 10);
    for (auto _ : state) {
        // Reset each round, so the delete is harmless if no packet was built.
        RTCPCompoundPacket* pack = nullptr;
        builder.BuildNextPacket(&pack);
        benchmark::DoNotOptimize(pack);
        delete pack;
    }
}
BENCHMARK(BM_BuildReceiverReport);

void BM_HandWrittenReport(benchmark::State& state) {
    for (auto _ : state) {
        // Allocated and freed per round, since the builder's side also pays for a new packet each
        // time.
        uint8_t* buf = new uint8_t[52];
        std::memset(buf, 0, 52);
        buf[0] = 0x0A;
        buf[1] = 201;
        buf[3] = 7;
        benchmark::DoNotOptimize(buf);
        delete[] buf;
    }
}
BENCHMARK(BM_HandWrittenReport);

} // namespace

// Stays outside the unnamed namespace, where main would not be the program's entry point.
BENCHMARK_MAIN();
