#pragma once
// The test game server's control side, layered over the session layer's
// frame handler: it records the client's pause requests and answers them
// with a pause confirmation (echoing the request, contradicting it, or not
// at all), answers save requests with a scripted result (success, a failure
// with its reason, a reason longer than the packet, an unknown result, or no
// answer; each after a set delay), records local player slot packets and TCP input packets, and
// sends game events in parts and HUD item packets.
//
// Its codec is its own (not the engine's records), little-endian and packed.
//
// Threads: the handler runs on the link's reader thread; everything else
// may be called from the test thread. State is under one mutex.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "support/gameserver/FrameLink.h"
#include "support/gameserver/GameServerSession.h"

namespace gameserver {

enum ControlPacketType : uint16_t {
    kPacketGameEvent = 12,
    kPacketPauseControl = 13,
    kPacketDataDisplaySetup = 14,
    kPacketSave = 19,
    kPacketPauseConfirm = 20,
    kPacketLocalPlayerSlot = 22,
    kPacketSaveResponse = 23,
};

struct PauseRequest {
    uint8_t player = 0;
    bool paused = false;
};

struct SaveRequest {
    uint32_t kind = 0;
    uint8_t player = 0;
    std::string json;
};

struct SlotPacket {
    uint8_t status = 0;
    uint8_t slot = 0;
};

enum class PauseAnswer { Echo, Contradict, Silent };

struct SaveAnswer {
    enum Kind { Success, Failure, ReasonPastData, Unrecognised, None } kind = Success;
    std::string reason;
    // Each answer waits this long first (the link reads nothing meanwhile),
    // so that a burst of answers spreads out in time.
    std::chrono::milliseconds delay{0};
};

class ControlPeer {
public:
    explicit ControlPeer(GameServerSession& session) : m_session(session) {}

    // Handles the control packets and hands every frame on to inner.
    FrameLink::FrameHandler Handler(FrameLink::FrameHandler inner);

    void SetPauseAnswer(PauseAnswer answer);
    std::vector<PauseRequest> PauseRequests() const;
    bool WaitForPauseRequests(size_t count, std::chrono::milliseconds timeout) const;
    bool SendPauseConfirm(bool paused);

    void SetSaveAnswer(SaveAnswer answer);
    std::vector<SaveRequest> SaveRequests() const;
    bool WaitForSaveRequests(size_t count, std::chrono::milliseconds timeout) const;

    std::vector<SlotPacket> PlayerSlots() const;
    bool WaitForPlayerSlots(size_t count, std::chrono::milliseconds timeout) const;

    // Type-7 payloads that arrived over TCP.
    std::vector<Bytes> TCPInputs() const;
    bool WaitForTCPInputs(size_t count, std::chrono::milliseconds timeout) const;

    // The text in `parts` pieces of near-equal size, the last one flagged.
    bool SendGameEvent(uint8_t player, const std::string& text, size_t parts);
    bool SendHUDSetup(uint8_t player, uint8_t item, uint8_t type, const std::string& title);
    bool SendHUDValue(uint8_t player, uint8_t item, uint32_t value);
    bool SendHUDText(uint8_t player, uint8_t item, const std::string& text);

private:
    void OnFrame(FrameLink& link, const Frame& frame);
    template <class Pred> bool WaitUntil(Pred pred, std::chrono::milliseconds timeout) const {
        std::unique_lock<std::mutex> g(m_lock);
        return m_changed.wait_for(g, timeout, pred);
    }

    GameServerSession& m_session;
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    PauseAnswer m_pauseAnswer = PauseAnswer::Echo;
    SaveAnswer m_saveAnswer;
    std::vector<PauseRequest> m_pauses;
    std::vector<SaveRequest> m_saves;
    std::vector<SlotPacket> m_slots;
    std::vector<Bytes> m_inputs;
};

} // namespace gameserver
