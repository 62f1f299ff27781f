// Input packets (type 7) as the client sends them, per peer protocol
// version, and the redundant input history (type 18) that carries them over
// RTP. The builders are pure; CQVInputHistory is shared by the thread that
// submits input and the engine thread and guards itself.
#pragma once

#include "engine/QVInputBase.h"
#include "engine/QVPackets.h"
#include "osa/CritSect.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

// What a peer of a given version takes.
struct tQVPeerVersion {
    uint8_t major = 0;
    uint8_t minor = 0;
    uint8_t patch = 0;
    // Lexicographic comparison with major.minor.patch.
    bool AtLeast(int maj, int min, int pat) const;
};
// 2.1.1 and later: input travels inside input histories once RTP is ready.
inline bool QVPeerTakesInputHistory(const tQVPeerVersion& v) { return v.AtLeast(2, 1, 1); }
// 2.1.2 and later: input packets carry their input index.
inline bool QVPeerTakesInputIndex(const tQVPeerVersion& v) { return v.AtLeast(2, 1, 2); }
// 2.2.0 and later: a local player's disconnection is announced.
inline bool QVPeerTakesPlayerSlot(const tQVPeerVersion& v) { return v.AtLeast(2, 2, 0); }
// 2.2.1 and later: the identification names the game's maximum players.
inline bool QVPeerNamesMaxPlayers(const tQVPeerVersion& v) { return v.AtLeast(2, 2, 1); }

// Payloads without input index (player 0..3, joystick 0 or 1).
std::vector<uint8_t> QVBuildJoystickInput(int player, int joystick, uint16_t state);
std::vector<uint8_t> QVBuildAnalogueButtonInput(int player, uint16_t buttons);
// contents: the player bit, 0x0080 when buttons is present and 0x0100 << i
// per axis; values: the axes' values in ascending axis order.
std::vector<uint8_t> QVBuildAnalogueInput(uint16_t contents, uint16_t buttons, const std::vector<int16_t>& values);
// Key word = key | 0x8000 while pressed. withIndex (2.1.2+): item count 2,
// the key item, then the index item; otherwise the key item alone.
std::vector<uint8_t> QVBuildKeyboardInput(int player, int key, bool pressed, bool withIndex, uint16_t index);
// The 5-byte index section (count 1, kind 1, length 2, u16 index) after a
// payload without extra section; sets QV_INPUT_EXTRA. False (nothing
// changed) when the payload is shorter than its contents word or already
// has an extra section.
bool QVAppendInputIndex(std::vector<uint8_t>& payload, uint16_t index);

// The redundant input history: every input packet sent over RTP goes out
// inside a history that repeats the newest entries up to 1294 bytes, so
// the server can recover input from lost datagrams.
class CQVInputHistory {
public:
    CQVInputHistory() : m_lock("InputHistory") {}

    // Appends one entry [u16 sequence, u16 length, payload], drops the oldest
    // while the total exceeds 1294 bytes, and returns the whole history.
    // The caller sends it while holding the lock: use Lock()/Unlock() around
    // AddLocked and the send, so histories leave in sequence order.
    std::vector<uint8_t> AddLocked(const uint8_t* payload, size_t length);
    void Lock() { m_lock.Lock(); }
    void Unlock() { m_lock.Unlock(); }
    CritSect& GetLock() { return m_lock; }

    // Read-outs (take the lock).
    size_t EntryCount();
    uint32_t TotalSize();
    uint16_t NextSequence();

private:
    CritSect m_lock; // "InputHistory"
    uint16_t m_uSequence = 0;
    std::list<std::vector<uint8_t>> m_entries;
    uint32_t m_uTotalSize = 0;
};
