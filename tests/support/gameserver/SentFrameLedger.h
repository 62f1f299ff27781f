#pragma once
// The video sender's own account of what it sent, frame by frame, against
// which a client is judged: which frames a client can decode (every packet
// sent, and so every frame back to the last key frame, since each predicted
// picture refers to the ones before it), which arrived damaged, and how many
// packets the client's frame assembly must count lost.
//
// Threads: the sender's thread writes; read it after the stream.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gameserver {

struct SentFrame {
    uint16_t frame = 0;
    bool key = false; // an IDR picture: the chain starts again here
    size_t packets = 0; // the frame's packet count
    size_t sent = 0; // distinct packets that left (duplicates counted once)
    bool decodable = false; // all sent, and every frame back to the last key frame
    bool Complete() const { return sent == packets; }
    bool Damaged() const { return sent > 0 && sent < packets; }
    bool Lost() const { return sent == 0; }
};

class SentFrameLedger {
public:
    // Frames in the order they were sent, each frame number once.
    void Add(uint16_t frame, bool key, size_t packets, size_t sent);
    const std::vector<SentFrame>& Frames() const { return m_frames; }
    size_t DecodableCount() const;
    size_t DamagedCount() const;
    size_t LostCount() const;

    // The client's lost-packet count after the stream, by its assembly rules:
    // the packets missing from each frame of which some arrived, and 5 for
    // every frame number skipped between two frames of which some arrived
    // (none across the wrap from 65535 to 1, where the arithmetic goes
    // negative). A frame still open at the end (the last one that arrived,
    // when it is damaged) is not counted: nothing has submitted it yet.
    uint64_t ExpectedLostPackets() const;

private:
    std::vector<SentFrame> m_frames;
};

} // namespace gameserver
