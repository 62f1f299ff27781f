// Drives a whole RTP library session with hostile datagrams: the input is a list
// of records (flags, length, bytes) injected through the external transmitter
// from a few sender addresses, with polls, sends and clock steps in between, so
// the source table, collision handling, time-outs and RTCP building all run on
// what the fuzzer makes. Aborts when the table outgrows its bound.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "transport/rtp/RTPClock.h"
#include "transport/rtp/RTPExternalTransmitter.h"
#include "transport/rtp/RTPIPv4Address.h"
#include "transport/rtp/RTPPacket.h"
#include "transport/rtp/RTPRandom.h"
#include "transport/rtp/RTPSession.h"
#include "transport/rtp/RTPSourceData.h"

using namespace qvrtp;

namespace {

class StepClock : public RTPClock {
public:
    RTPTime Now() const override { return now; }
    RTPTime now{RTPTime::CurrentTime()};
};

class CountingRandom : public RTPRandom {
public:
    uint8_t GetRandom8() override { return static_cast<uint8_t>(GetRandom32()); }
    uint16_t GetRandom16() override { return static_cast<uint16_t>(GetRandom32()); }
    uint32_t GetRandom32() override { return n = n * 1664525u + 1013904223u; }
    // Drops the low 8 bits and divides the remaining 24 by 2^24, so the result lies in [0, 1) and
    // never reaches 1.
    double GetRandomDouble() override { return (GetRandom32() >> 8) / 16777216.0; }
    uint32_t n = 1;
};

class NullOutput : public RTPExternalOutput {
public:
    bool SendRTPPacket(const void*, size_t) override { return true; }
    bool SendRTCPPacket(const void*, size_t) override { return true; }
    bool IsOwnAddress(const RTPAddress* a) override { return a == nullptr; }
};

void DrainPackets(RTPSession& s) {
    if (!s.GotoFirstSourceWithData())
        return;
    do {
        // The caller owns each packet it takes, so it is handed back to the session for deletion
        // before the next one is fetched.
        while (RTPPacket* p = s.GetNextPacket())
            s.DeletePacket(p);
    } while (s.GotoNextSourceWithData());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StepClock clock;
    CountingRandom random;
    NullOutput out;
    RTPSession session(&random);
    session.SetClock(&clock);

    RTPSessionParams params;
    params.SetAcceptOwnPackets(true);
    params.SetMaximumPacketSize(4000);
    params.SetOwnTimestampUnit(1.0 / 90000.0);
    params.SetSessionBandwidth(2000000.0);
    params.SetCNAME("fuzz@host");
    RTPExternalTransmissionParams ext(&out, 28);
    if (session.Create(params, &ext, RTPTransmitter::ExternalProtocol) < 0)
        return 0;
    auto* info = static_cast<RTPExternalTransmissionInfo*>(session.GetTransmissionInfo());
    RTPExternalInput* in = info->GetPacketInjector();
    // The injector is used long after this, so it must not depend on the info object's lifetime.
    session.DeleteTransmissionInfo(info);

    const RTPIPv4Address senders[4] = {RTPIPv4Address(0x7F000001u, 6000), RTPIPv4Address(0x7F000001u, 6001),
                                       RTPIPv4Address(0x0A000002u, 6000), RTPIPv4Address(0x0A000003u, 7000)};

    size_t pos = 0;
    int records = 0;
    while (pos + 3 <= size && records < 512) {
        const uint8_t flags = data[pos];
        size_t len = (size_t(data[pos + 1]) << 8) | data[pos + 2];
        pos += 3;
        // A record may claim more than is left: length bytes 01 00 ask for 256, but with 10 bytes
        // remaining it gets 10.
        if (len > size - pos)
            len = size - pos;
        const RTPAddress& from = senders[(flags >> 2) & 3];
        switch (flags & 3) {
        case 0: in->InjectRTP(data + pos, len, from); break;
        case 1: in->InjectRTCP(data + pos, len, from); break;
        default: in->InjectRTPorRTCP(data + pos, len, from); break;
        }
        pos += len;
        records++;

        if (flags & 0x10)
            session.Poll();
        // The payload comes from the start of the input, not from this record; len never exceeds
        // size, so the read stays inside it.
        if (flags & 0x20)
            session.SendPacket(data, len < 64 ? len : 64, 127, (flags & 0x80) != 0, 3000);
        // Bit 0x40 is itself part of flags >> 4, so the multiplier is at least 4: steps run from
        // 2.8 s to 10.5 s.
        if (flags & 0x40)
            clock.now = RTPTime(clock.now.GetDouble() + (flags >> 4) * 0.7);
        if (flags & 0x80)
            DrainPackets(session);

        const RTPSources& src = session.GetSources();
        if (static_cast<size_t>(src.GetTotalCount()) > src.GetMaximumSourceCount())
            abort();
    }
    // Processes whatever was injected after the last record that asked for a poll.
    session.Poll();
    DrainPackets(session);
    session.BYEDestroy(RTPTime(0, 0), "end", 3);
    return 0;
}
