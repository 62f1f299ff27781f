#pragma once
// The test game server's input side, layered over the session's frame
// handler: it sends the client an input setup (control style, maximum
// players...) after the client identifies and whenever a test asks, and
// decodes with its own codec every input packet the client sends, over TCP
// or inside the RTP input histories (each history repeats earlier entries;
// an entry counts once). Applying the packets in order to a server-side
// state of each player gives the events a game would see: joystick bits,
// start, coin, axis values and keys.
//
// Threads: the handler runs on the link's reader thread; everything else
// may be called from the test thread. State is under one mutex.

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/gameserver/FrameLink.h"
#include "support/gameserver/GameServerSession.h"
#include "support/gameserver/InputCodec.h"

namespace gameserver {

struct InputEvent {
    enum Kind { Joystick, Start, Coin, Axis, Key, AnalogueButtons } kind = Joystick;
    int player = 0;
    int index = 0; // joystick 0/1, axis 0..5, key code
    uint32_t bit = 0; // Joystick and AnalogueButtons: the one bit that changed
    bool down = false; // Joystick, Start, Coin, Key, AnalogueButtons
    int value = 0; // Axis

    // "p0 j0 +0x10", "p0 start+", "p0 coin-", "p1 a2=-32767", "p0 k95+".
    std::string Text() const;
};

class InputPeer {
public:
    // options: the session's, for the peer version (2.1.2+ peers get input
    // indexes and counted extra items).
    InputPeer(GameServerSession& session, const SessionOptions& options);

    // Records TCP input packets and sends the setup after the client's
    // identification (once `inner`, the session's handler, has answered it).
    FrameLink::FrameHandler Handler(FrameLink::FrameHandler inner);
    // Sent after each identification; nothing when unset.
    void SetSetupOnIdentification(std::optional<InputSetup> setup);
    bool SendInputSetup(const InputSetup& setup);

    // TCP packets in arrival order, then the history entries in sequence
    // order, each once.
    std::vector<InputPacket> Packets() const;
    // Payloads that did not decode (TCP and history entries), and histories.
    size_t DecodeFailures() const;
    // The payloads that did not decode, for assertion messages.
    std::vector<Bytes> FailedPayloads() const;
    size_t HistoryEntries() const;
    std::vector<InputEvent> Events() const;
    std::vector<std::string> EventTexts() const;
    // Polls (bounded) until the events satisfy the condition.
    bool WaitForEvents(const std::function<bool(const std::vector<InputEvent>&)>& condition,
                       std::chrono::milliseconds timeout) const;
    // Until an event with this text has arrived (count times).
    bool WaitForEvent(const std::string& text, std::chrono::milliseconds timeout, size_t count = 1) const;

private:
    void Collect(std::vector<InputPacket>& packets, std::vector<Bytes>& failed, size_t& entries) const;

    GameServerSession& m_session;
    const bool m_countedItems;
    mutable std::mutex m_lock;
    std::optional<InputSetup> m_setupOnId;
    std::vector<Bytes> m_tcp;
};

} // namespace gameserver
