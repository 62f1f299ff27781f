/*
 * Records each frame as it is sent and derives from that what a client can decode and must count
 * as lost. Add settles decodability at once from the frame before, so frames must be added in
 * sending order.
 */
#include "support/gameserver/SentFrameLedger.h"

namespace gameserver {

namespace {
// The number after 65535 is 1; 0 is not used again.
uint16_t Next(uint16_t frame) { return frame == 65535 ? 1 : static_cast<uint16_t>(frame + 1); }
} // namespace

void SentFrameLedger::Add(uint16_t frame, bool key, size_t packets, size_t sent) {
    SentFrame f;
    f.frame = frame;
    f.key = key;
    f.packets = packets;
    f.sent = sent;
    const SentFrame* previous = m_frames.empty() ? nullptr : &m_frames.back();
    const bool chained = previous != nullptr && previous->decodable && Next(previous->frame) == frame;
    f.decodable = f.Complete() && (key || chained);
    m_frames.push_back(f);
}

size_t SentFrameLedger::DecodableCount() const {
    size_t n = 0;
    for (const SentFrame& f : m_frames)
        n += f.decodable ? 1 : 0;
    return n;
}

size_t SentFrameLedger::DamagedCount() const {
    size_t n = 0;
    for (const SentFrame& f : m_frames)
        n += f.Damaged() ? 1 : 0;
    return n;
}

size_t SentFrameLedger::LostCount() const {
    size_t n = 0;
    for (const SentFrame& f : m_frames)
        n += f.Lost() ? 1 : 0;
    return n;
}

// Frames 1 complete, 2 with 7 of 10 packets and then 5 give 13: two skipped numbers at 5 each,
// plus 3 missing. Wholly lost frames are passed over and show only as gaps in the numbering.
uint64_t SentFrameLedger::ExpectedLostPackets() const {
    uint64_t lost = 0;
    uint16_t current = 0; // a new stream's assembly starts at frame 0
    const SentFrame* open = nullptr;
    for (const SentFrame& f : m_frames) {
        if (f.Lost())
            continue;
        if (f.frame != Next(current)) {
            const long skipped = static_cast<long>(f.frame) - static_cast<long>(current) - 1;
            if (skipped > 0)
                lost += 5u * static_cast<uint64_t>(skipped);
        }
        if (open != nullptr)
            lost += open->packets - open->sent;
        open = f.Damaged() ? &f : nullptr;
        current = f.frame;
    }
    return lost;
}

} // namespace gameserver
