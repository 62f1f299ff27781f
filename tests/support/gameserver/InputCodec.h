#pragma once
// The game server's own codec for the input side: the input setup it sends
// (type 6), the input packets it receives (type 7) and the redundant input
// histories that carry them over RTP (type 18). Written apart from the
// engine's records, and strict: a payload that is short, too long or holds
// an unknown item is refused, so a layout fault on the client shows.
// Little-endian, packed.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "support/gameserver/Frame.h"

namespace gameserver {

// Type 6, exactly 28 bytes.
struct InputSetup {
    // Every control, the axes absolute (0x20, 0x80 and 0x200 would make
    // axes 0-2 relative, as for a mouse).
    uint16_t controlsMask = 0xFD5F;
    uint16_t controlStyle = 0;
    uint16_t joystickMask[3] = {0xFFFF, 0xFFFF, 0xFFFF};
    int16_t relativeSpeed[6] = {}; // [0] mouse x factor, [1] y factor, [2] wheel factor
    uint16_t analogueButtonMask = 0xFFFF;
    uint16_t flags = 0;
    uint8_t maxPlayers = 1;
    uint8_t cursorType = 0;
};
Bytes EncodeInputSetup(const InputSetup& setup);

// One input packet. The contents word's low four bits name the player (one
// bit set); bits 0x10/0x20 joystick 0/1, 0x80 the analogue buttons, 0x100 <<
// axis each axis present; 0x4000 an extra section of items.
struct InputPacket {
    int player = -1;
    std::optional<uint16_t> joystick[2];
    std::optional<uint16_t> analogueButtons;
    std::optional<int16_t> axis[6];
    struct Key {
        int code; // 0..0x7FFF
        bool down; // 0x8000 in the key word
    };
    std::vector<Key> keys;
    std::optional<uint16_t> inputIndex;
};
// countedItems: the 2.1.2+ extra section (an item count first); older
// peers get one key item without a count.
std::optional<InputPacket> DecodeInputPacket(const Bytes& payload, bool countedItems);

// Type 18: entries [u16 sequence, u16 length, payload], oldest first.
struct HistoryEntry {
    uint16_t sequence = 0;
    Bytes payload;
};
std::optional<std::vector<HistoryEntry>> DecodeInputHistory(const Bytes& payload);

} // namespace gameserver
