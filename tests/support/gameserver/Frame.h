#pragma once
// The game server's side of the TCP framing: a 6-byte header (u16 packet type,
// u32 data size, little-endian) and data-size payload bytes. Written apart from
// the client's codec so a fault there cannot hide itself in the tests.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gameserver {

using Bytes = std::vector<uint8_t>;

struct Frame {
    uint16_t type = 0;
    Bytes payload;

    bool operator==(const Frame& o) const { return type == o.type && payload == o.payload; }
};

// Header bytes only; the size may disagree with what follows (for protocol
// error tests).
Bytes EncodeHeader(uint16_t type, uint32_t dataSize);
Bytes EncodeFrame(const Frame& frame);
// The frames back to back, as one byte string.
Bytes EncodeFrames(const std::vector<Frame>& frames);

// Printable form for assertion messages: "type 7, 3 bytes [01 02 03]".
std::string Describe(const Frame& frame);

// Incremental parser: bytes in, complete frames out, whatever the chunking.
class FrameParser {
public:
    // A data size above maxDataSize stops the parser (it then reports
    // Failed()), so a broken stream cannot make the peer allocate gigabytes.
    explicit FrameParser(uint32_t maxDataSize = 64u * 1024u * 1024u) : m_maxDataSize(maxDataSize) {}

    // Appends every frame completed by these bytes to out.
    void Feed(const uint8_t* data, size_t length, std::vector<Frame>& out);

    bool Failed() const { return m_failed; }
    // Bytes of an unfinished frame held back.
    size_t Pending() const { return m_pending.size(); }

private:
    uint32_t m_maxDataSize;
    bool m_failed = false;
    Bytes m_pending;
};

} // namespace gameserver
