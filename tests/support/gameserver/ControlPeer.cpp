/*
 * Plays the server's part in the control conversation: frames from the client are recorded and,
 * for pause and save requests, answered as the test has scripted. Handler wraps another frame
 * handler, so OnFrame sees a frame first and the inner handler gets it afterwards. Recording
 * happens under m_lock and wakes the WaitFor calls, while replies go out on the frame's own link
 * after the lock is released. The Send methods are separate from this: they push packets through
 * the session when the test asks.
 */
#include "support/gameserver/ControlPeer.h"

#include <algorithm>
#include <thread>

namespace gameserver {

namespace {

void PutU16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void PutU32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Does not check the size: the caller must know that at + 1 is inside b, as the save case does by
// asking for 7 bytes first.
uint16_t GetU16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

} // namespace

// The returned handler captures this, so the ControlPeer must outlive its use. An empty inner is
// allowed.
FrameLink::FrameHandler ControlPeer::Handler(FrameLink::FrameHandler inner) {
    return [this, inner](FrameLink& link, const Frame& frame) {
        OnFrame(link, frame);
        if (inner)
            inner(link, frame);
    };
}

void ControlPeer::OnFrame(FrameLink& link, const Frame& frame) {
    const Bytes& p = frame.payload;
    std::unique_lock<std::mutex> g(m_lock);
    switch (frame.type) {
    case kPacketPauseControl: {
        // A short packet is neither recorded nor answered, though the inner handler still receives
        // it.
        if (p.size() < 2)
            break;
        PauseRequest r{p[0], p[1] != 0};
        m_pauses.push_back(r);
        m_changed.notify_all();
        // Copied under the lock, since the test thread may change the script meanwhile. Waiters
        // are already notified here, so a wait for a request can return before its answer has been
        // sent.
        PauseAnswer answer = m_pauseAnswer;
        g.unlock();
        if (answer == PauseAnswer::Echo)
            link.SendFrame({kPacketPauseConfirm, Bytes{static_cast<uint8_t>(r.paused ? 1 : 0)}});
        else if (answer == PauseAnswer::Contradict)
            link.SendFrame({kPacketPauseConfirm, Bytes{static_cast<uint8_t>(r.paused ? 0 : 1)}});
        break;
    }
    case kPacketSave: {
        // The fixed part is 7 bytes: four of kind, one of player and two of text length.
        if (p.size() < 7)
            break;
        SaveRequest r;
        r.kind = static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
        r.player = p[4];
        // A length larger than the packet is cut to the bytes present, which keeps the copy inside
        // p.
        size_t n = std::min<size_t>(GetU16(p, 5), p.size() - 7);
        r.json.assign(p.begin() + 7, p.begin() + 7 + static_cast<std::ptrdiff_t>(n));
        m_saves.push_back(r);
        m_changed.notify_all();
        SaveAnswer answer = m_saveAnswer;
        g.unlock();
        Bytes reply;
        switch (answer.kind) {
        case SaveAnswer::Success: reply = {0, 0, 0, 0}; break;
        case SaveAnswer::Failure:
            reply = {1, 0};
            PutU16(reply, static_cast<uint16_t>(answer.reason.size()));
            reply.insert(reply.end(), answer.reason.begin(), answer.reason.end());
            break;
        case SaveAnswer::ReasonPastData:
            // The length names more bytes than the packet carries.
            reply = {1, 0};
            // For the reason "cut" the length says 9 while 3 bytes follow.
            PutU16(reply, static_cast<uint16_t>(answer.reason.size() + 6));
            reply.insert(reply.end(), answer.reason.begin(), answer.reason.end());
            break;
        case SaveAnswer::Unrecognised: reply = {9, 0, 0, 0}; break;
        // Leaves before the reply and the delay; Handler still passes the frame to inner.
        case SaveAnswer::None: return;
        }
        if (answer.delay.count() > 0)
            std::this_thread::sleep_for(answer.delay);
        link.SendFrame({kPacketSaveResponse, reply});
        break;
    }
    case kPacketLocalPlayerSlot:
        if (p.size() >= 2) {
            m_slots.push_back({p[0], p[1]});
            m_changed.notify_all();
        }
        break;
    case kPacketInput:
        m_inputs.push_back(p);
        m_changed.notify_all();
        break;
    default: break;
    }
}

void ControlPeer::SetPauseAnswer(PauseAnswer answer) {
    std::lock_guard<std::mutex> g(m_lock);
    m_pauseAnswer = answer;
}

std::vector<PauseRequest> ControlPeer::PauseRequests() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_pauses;
}

// The predicate runs with m_lock held, so it reads the vector directly; calling PauseRequests()
// there would lock the mutex twice. Counts are totals since construction, because nothing removes
// entries.
bool ControlPeer::WaitForPauseRequests(size_t count, std::chrono::milliseconds timeout) const {
    return WaitUntil([&] { return m_pauses.size() >= count; }, timeout);
}

bool ControlPeer::SendPauseConfirm(bool paused) {
    return m_session.SendTCP(kPacketPauseConfirm, Bytes{static_cast<uint8_t>(paused ? 1 : 0)});
}

void ControlPeer::SetSaveAnswer(SaveAnswer answer) {
    std::lock_guard<std::mutex> g(m_lock);
    m_saveAnswer = std::move(answer);
}

std::vector<SaveRequest> ControlPeer::SaveRequests() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_saves;
}

bool ControlPeer::WaitForSaveRequests(size_t count, std::chrono::milliseconds timeout) const {
    return WaitUntil([&] { return m_saves.size() >= count; }, timeout);
}

std::vector<SlotPacket> ControlPeer::PlayerSlots() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_slots;
}

bool ControlPeer::WaitForPlayerSlots(size_t count, std::chrono::milliseconds timeout) const {
    return WaitUntil([&] { return m_slots.size() >= count; }, timeout);
}

std::vector<Bytes> ControlPeer::TCPInputs() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_inputs;
}

bool ControlPeer::WaitForTCPInputs(size_t count, std::chrono::milliseconds timeout) const {
    return WaitUntil([&] { return m_inputs.size() >= count; }, timeout);
}

bool ControlPeer::SendGameEvent(uint8_t player, const std::string& text, size_t parts) {
    parts = std::max<size_t>(parts, 1);
    // Rounded up so that the parts cover the text: 10 characters in 4 parts go as 3, 3, 3, 1. Five
    // characters in 4 parts go as 2, 2, 1, 0, and the empty last part still carries the end flag.
    const size_t step = (text.size() + parts - 1) / parts;
    size_t at = 0;
    for (size_t i = 0; i < parts; ++i) {
        size_t n = std::min(step, text.size() - std::min(at, text.size()));
        Bytes b;
        PutU16(b, static_cast<uint16_t>(n));
        b.push_back(i + 1 == parts ? 1 : 0);
        b.push_back(player);
        b.insert(b.end(), text.begin() + static_cast<std::ptrdiff_t>(at),
                 text.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
        if (!m_session.SendTCP(kPacketGameEvent, b))
            return false;
    }
    return true;
}

bool ControlPeer::SendHUDSetup(uint8_t player, uint8_t item, uint8_t type, const std::string& title) {
    // The length is one byte, so a longer title is cut to 255; b[3] then also limits the copy
    // below.
    Bytes b{player, item, type, static_cast<uint8_t>(std::min<size_t>(title.size(), 255))};
    b.insert(b.end(), title.begin(), title.begin() + b[3]);
    return m_session.SendTCP(kPacketDataDisplaySetup, b);
}

bool ControlPeer::SendHUDValue(uint8_t player, uint8_t item, uint32_t value) {
    Bytes b{player, item, 0};
    PutU32(b, value);
    return m_session.SendTCP(kPacketDataDisplayUpdate, b);
}

bool ControlPeer::SendHUDText(uint8_t player, uint8_t item, const std::string& text) {
    // Same seven leading bytes as SendHUDValue, with the text length in the value's place: "Ada"
    // for item 1 of player 0 gives 0, 1, 0, 3, 0, 0, 0 and then the text.
    Bytes b{player, item, 0, static_cast<uint8_t>(std::min<size_t>(text.size(), 255)), 0, 0, 0};
    b.insert(b.end(), text.begin(), text.begin() + b[3]);
    return m_session.SendTCP(kPacketDataDisplayUpdate, b);
}

} // namespace gameserver
