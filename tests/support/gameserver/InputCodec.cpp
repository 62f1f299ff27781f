/*
 * Plays the server's part in the input protocol: it builds the setup packet that goes to the
 * client and takes apart the input and history payloads that come back. Both decoders pull fields
 * through one bounds-checked reader and are strict, so a short, surplus or unknown part rejects
 * the whole payload instead of giving a partial result. The order of the reads is the wire layout
 * and must not change.
 */
#include "support/gameserver/InputCodec.h"

namespace gameserver {

namespace {

void Put16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// Reads little-endian fields; every read fails once the bytes run out.
class Reader {
public:
    // Keeps a reference, so the bytes must outlive the reader.
    explicit Reader(const Bytes& b) : m_b(b) {}
    bool U8(uint8_t& v) {
        if (m_at + 1 > m_b.size())
            return false;
        v = m_b[m_at++];
        return true;
    }
    bool U16(uint16_t& v) {
        if (m_at + 2 > m_b.size())
            return false;
        v = static_cast<uint16_t>(m_b[m_at] | (m_b[m_at + 1] << 8));
        m_at += 2;
        return true;
    }
    bool Take(size_t n, Bytes& out) {
        // Written as a subtraction so that a large n cannot overflow; m_at never passes the size,
        // so the difference cannot wrap. A failed read leaves the position where it was.
        if (n > m_b.size() - m_at)
            return false;
        out.assign(m_b.begin() + static_cast<std::ptrdiff_t>(m_at),
                   m_b.begin() + static_cast<std::ptrdiff_t>(m_at + n));
        m_at += n;
        return true;
    }
    bool AtEnd() const { return m_at == m_b.size(); }

private:
    const Bytes& m_b;
    size_t m_at = 0;
};

constexpr uint16_t kJoystick0 = 0x0010;
constexpr uint16_t kAnalogueButtons = 0x0080;
constexpr uint16_t kAxis0 = 0x0100;
constexpr uint16_t kExtra = 0x4000;
// The player bits, two joysticks, the analogue buttons, six axes (0x0100 to 0x2000, together
// 0x3F00) and the extra items. A new field needs its bit here, or its packets are refused.
constexpr uint16_t kKnown = 0x000F | 0x0010 | 0x0020 | 0x0080 | 0x3F00 | 0x4000;

} // namespace

Bytes EncodeInputSetup(const InputSetup& s) {
    Bytes b;
    Put16(b, s.controlsMask);
    Put16(b, s.controlStyle);
    for (uint16_t m : s.joystickMask)
        Put16(b, m);
    // The cast keeps the two's complement bits: -2 goes out as 0xFE, 0xFF.
    for (int16_t v : s.relativeSpeed)
        Put16(b, static_cast<uint16_t>(v));
    Put16(b, s.analogueButtonMask);
    Put16(b, s.flags);
    b.push_back(s.maxPlayers);
    b.push_back(s.cursorType);
    return b;
}

// The first word says which fields follow, and an absent field takes no bytes. Contents 0x0111
// means player 0, joystick 0 and axis 0, so the payload is exactly 2 + 2 + 2 = 6 bytes.
std::optional<InputPacket> DecodeInputPacket(const Bytes& payload, bool countedItems) {
    Reader r(payload);
    uint16_t contents = 0;
    // An unknown bit would mean a field of unknown length, after which nothing could be located.
    if (!r.U16(contents) || (contents & ~kKnown) != 0)
        return std::nullopt;
    InputPacket p;
    switch (contents & 0x000F) {
    case 1: p.player = 0; break;
    case 2: p.player = 1; break;
    case 4: p.player = 2; break;
    case 8: p.player = 3; break;
    default: return std::nullopt; // exactly one player per packet
    }
    for (int j = 0; j < 2; ++j) {
        if (!(contents & (kJoystick0 << j)))
            continue;
        uint16_t w = 0;
        if (!r.U16(w))
            return std::nullopt;
        p.joystick[j] = w;
    }
    if (contents & kAnalogueButtons) {
        uint16_t w = 0;
        if (!r.U16(w))
            return std::nullopt;
        p.analogueButtons = w;
    }
    for (int a = 0; a < 6; ++a) {
        if (!(contents & (kAxis0 << a)))
            continue;
        uint16_t w = 0;
        if (!r.U16(w))
            return std::nullopt;
        p.axis[a] = static_cast<int16_t>(w);
    }
    if (contents & kExtra) {
        uint8_t count = 1;
        // Without countedItems there is no count byte and exactly one item follows. With it, a
        // count of zero is refused, as the bit promises at least one.
        if (countedItems && (!r.U8(count) || count == 0))
            return std::nullopt;
        for (unsigned i = 0; i < count; ++i) {
            uint8_t kind = 0, second = 0;
            uint16_t value = 0;
            if (!r.U8(kind) || !r.U8(second) || !r.U16(value))
                return std::nullopt;
            // The top bit is split off as a flag and the low 15 bits are the key: 0x8041 gives key
            // 0x41 with the flag true.
            if (kind == 0 && second == 1) {
                p.keys.push_back({value & 0x7FFF, (value & 0x8000) != 0});
            } else if (kind == 1 && second == 2 && countedItems && !p.inputIndex) {
                // Taken at most once; a second index in the same packet fails the condition and
                // rejects it.
                p.inputIndex = value;
            } else {
                return std::nullopt;
            }
        }
    }
    if (!r.AtEnd())
        return std::nullopt;
    return p;
}

// Entries lie back to back, each a sequence, a length and that many bytes. Every pass consumes at
// least four bytes or returns, so the loop ends. One truncated entry discards those already read,
// and an empty payload gives no result, not an empty list.
std::optional<std::vector<HistoryEntry>> DecodeInputHistory(const Bytes& payload) {
    Reader r(payload);
    std::vector<HistoryEntry> entries;
    while (!r.AtEnd()) {
        HistoryEntry e;
        uint16_t length = 0;
        if (!r.U16(e.sequence) || !r.U16(length) || !r.Take(length, e.payload))
            return std::nullopt;
        entries.push_back(std::move(e));
    }
    if (entries.empty())
        return std::nullopt;
    return entries;
}

} // namespace gameserver
