/*
 * Builds type 7 input payloads and packs them into the redundant history. Each builder fills a
 * tQVInputPacket, sets the contents bits for what it supplies and lets QVWriteInput lay out the
 * bytes. The payload can then get an index from QVAppendInputIndex and go to AddLocked, which
 * relies on the caller holding the history's lock.
 */
#include "engine/QVInputPackets.h"

bool tQVPeerVersion::AtLeast(int maj, int min, int pat) const {
    // Peer 2.1.5 against 2.2.0: the majors match, minor 1 is below 2, so the answer is false and
    // the patch is not looked at.
    if (major != maj)
        return major > maj;
    if (minor != min)
        return minor > min;
    return patch >= pat;
}

namespace {
// Player 2 gives 0x0004. The mask wraps other numbers into 0..3, so the bit stays inside
// QV_INPUT_PLAYER_MASK.
uint16_t PlayerBit(int player) { return static_cast<uint16_t>(1u << (player & 3)); }
} // namespace

std::vector<uint8_t> QVBuildJoystickInput(int player, int joystick, uint16_t state) {
    tQVInputPacket p;
    p.contents = static_cast<uint16_t>(PlayerBit(player) | (QV_INPUT_JOYSTICK0 << (joystick & 1)));
    p.joystick[joystick & 1] = state;
    std::vector<uint8_t> out;
    QVWriteInput(p, out);
    return out;
}

std::vector<uint8_t> QVBuildAnalogueButtonInput(int player, uint16_t buttons) {
    tQVInputPacket p;
    p.contents = static_cast<uint16_t>(PlayerBit(player) | QV_INPUT_ANALOGUE_BUTTONS);
    p.analogueButtons = buttons;
    std::vector<uint8_t> out;
    QVWriteInput(p, out);
    return out;
}

std::vector<uint8_t> QVBuildAnalogueInput(uint16_t contents, uint16_t buttons, const std::vector<int16_t>& values) {
    tQVInputPacket p;
    p.contents = static_cast<uint16_t>(contents & ~QV_INPUT_EXTRA);
    p.analogueButtons = buttons;
    size_t next = 0;
    // Values are packed, not indexed by axis: contents 0x0501 with {10, 20} sets axes[0] to 10 and
    // axes[2] to 20. An announced axis without a value is sent as 0.
    for (int i = 0; i < 6; ++i)
        if (p.contents & (QV_INPUT_ANALOGUE0 << i))
            p.axes[i] = next < values.size() ? values[next++] : 0;
    std::vector<uint8_t> out;
    QVWriteInput(p, out);
    return out;
}

std::vector<uint8_t> QVBuildKeyboardInput(int player, int key, bool pressed, bool withIndex, uint16_t index) {
    tQVInputPacket p;
    p.contents = static_cast<uint16_t>(PlayerBit(player) | QV_INPUT_EXTRA);
    p.withItemCount = withIndex;
    uint16_t word = static_cast<uint16_t>(key | (pressed ? QV_KEY_DOWN : 0));
    p.extra.push_back({QV_INPUT_ITEM_KEY, 1, word});
    if (withIndex)
        p.extra.push_back({QV_INPUT_ITEM_INDEX, 2, index});
    std::vector<uint8_t> out;
    QVWriteInput(p, out);
    return out;
}

bool QVAppendInputIndex(std::vector<uint8_t>& payload, uint16_t index) {
    // payload[1] is the high byte of the little-endian contents word, so 0x40 here is
    // QV_INPUT_EXTRA. Appending works because the extra section comes last in the layout.
    if (payload.size() < 2 || (payload[1] & 0x40))
        return false;
    payload[1] |= 0x40;
    const uint8_t section[5] = {1, QV_INPUT_ITEM_INDEX, 2, static_cast<uint8_t>(index & 0xFF),
                                static_cast<uint8_t>(index >> 8)};
    payload.insert(payload.end(), section, section + 5);
    return true;
}

std::vector<uint8_t> CQVInputHistory::AddLocked(const uint8_t* payload, size_t length) {
    tQVInputHistoryEntry entry;
    // The sequence wraps from 65535 to 0.
    entry.sequence = m_uSequence++;
    // The entry's length field is 16 bits; an input payload is far shorter.
    if (length > 0xFFFF)
        length = 0xFFFF;
    entry.payload.assign(payload, payload + length);
    std::vector<uint8_t> bytes;
    QVWriteInputHistoryEntry(entry, bytes);
    m_uTotalSize += static_cast<uint32_t>(bytes.size());
    m_entries.push_back(std::move(bytes));
    // With 10-byte entries 129 fit (1290 bytes) and the 130th pushes out the oldest. An entry over
    // the limit by itself is removed too, which leaves the result empty.
    while (m_uTotalSize > QV_INPUT_HISTORY_MAX_SIZE && !m_entries.empty()) {
        m_uTotalSize -= static_cast<uint32_t>(m_entries.front().size());
        m_entries.pop_front();
    }
    std::vector<uint8_t> out;
    out.reserve(m_uTotalSize);
    for (const std::vector<uint8_t>& e : m_entries)
        out.insert(out.end(), e.begin(), e.end());
    return out;
}

size_t CQVInputHistory::EntryCount() {
    CritSectScope scope(&m_lock);
    return m_entries.size();
}

uint32_t CQVInputHistory::TotalSize() {
    CritSectScope scope(&m_lock);
    return m_uTotalSize;
}

uint16_t CQVInputHistory::NextSequence() {
    CritSectScope scope(&m_lock);
    return m_uSequence;
}
