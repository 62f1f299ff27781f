/*
 * Gathers the input payloads a client sends over TCP and RTP, decodes them on demand and replays
 * them into events. The handler stores raw TCP payloads under m_lock, while RTP packets stay with
 * the session and are read from there. No decoded result is kept: each query runs Collect again
 * over everything received so far, and Events starts from a blank player state each time. The
 * waiting functions poll Events, so they also see input that arrived before the call.
 */
#include "support/gameserver/InputPeer.h"

#include <cstdio>
#include <set>
#include <thread>

namespace gameserver {

// WaitForEvent compares these strings whole, so a change of format here changes what callers must
// pass. Bit masks print in hexadecimal, axis values and key codes in decimal.
std::string InputEvent::Text() const {
    char b[64];
    const char* sign = down ? "+" : "-";
    switch (kind) {
    case Joystick: std::snprintf(b, sizeof b, "p%d j%d %s0x%x", player, index, sign, bit); break;
    case Start: std::snprintf(b, sizeof b, "p%d start%s", player, sign); break;
    case Coin: std::snprintf(b, sizeof b, "p%d coin%s", player, sign); break;
    case Axis: std::snprintf(b, sizeof b, "p%d a%d=%d", player, index, value); break;
    case Key: std::snprintf(b, sizeof b, "p%d k%d%s", player, index, sign); break;
    case AnalogueButtons: std::snprintf(b, sizeof b, "p%d ab %s0x%x", player, sign, bit); break;
    }
    return b;
}

// Minor and patch matter only when the numbers before them are equal: 2.1.1 gives false, while
// 2.1.2, 2.2.0 and 3.0.0 give true.
InputPeer::InputPeer(GameServerSession& session, const SessionOptions& o)
    : m_session(session),
      m_countedItems(o.major > 2 || (o.major == 2 && (o.minor > 1 || (o.minor == 1 && o.patch >= 2)))) {}

// The returned function holds a plain pointer to this object, so the peer must outlive every link
// that may still call it. The inner handler is copied in and may be empty.
FrameLink::FrameHandler InputPeer::Handler(FrameLink::FrameHandler inner) {
    return [this, inner](FrameLink& link, const Frame& frame) {
        if (inner)
            inner(link, frame);
        // Taken only after the inner handler has returned. The mutex is not recursive, so an inner
        // handler that called back into this object with the lock held would deadlock.
        std::unique_lock<std::mutex> g(m_lock);
        if (frame.type == kPacketInput) {
            m_tcp.push_back(frame.payload);
        } else if (frame.type == kPacketId && m_setupOnId) {
            // Encoded under the lock, since a test thread may replace the setup at any moment. The
            // lock is then released so that a slow send does not hold up threads waiting for it.
            const Bytes setup = EncodeInputSetup(*m_setupOnId);
            g.unlock();
            link.SendFrame({kPacketInputSetup, setup});
        }
    };
}

// This only stores the setup for later. A client that has already identified gets nothing from it
// until it identifies again; SendInputSetup is the way to reach it at once.
void InputPeer::SetSetupOnIdentification(std::optional<InputSetup> setup) {
    std::lock_guard<std::mutex> g(m_lock);
    m_setupOnId = setup;
}

bool InputPeer::SendInputSetup(const InputSetup& setup) {
    return m_session.SendTCP(kPacketInputSetup, EncodeInputSetup(setup));
}

// Appends each payload to either packets or failed, and sets entries from zero. Callers pass empty
// vectors.
void InputPeer::Collect(std::vector<InputPacket>& packets, std::vector<Bytes>& failed, size_t& entries) const {
    std::vector<Bytes> tcp;
    {
        // Copying under the lock keeps the decoding outside it, so the link's reader thread is not
        // held up.
        std::lock_guard<std::mutex> g(m_lock);
        tcp = m_tcp;
    }
    entries = 0;
    for (const Bytes& b : tcp) {
        std::optional<InputPacket> p = DecodeInputPacket(b, m_countedItems);
        if (p)
            packets.push_back(*p);
        else
            failed.push_back(b);
    }
    // The first copy of a sequence number wins. Histories holding 0, then 0 and 1, then 0, 1 and 2
    // yield three entries, not six, and an entry whose first packet was lost is still picked up
    // from a later history.
    std::set<uint16_t> seen;
    for (const RTPReceived& r : m_session.RTPPackets()) {
        std::optional<Frame> f = r.Stream();
        // RTP payloads of other kinds are passed over and do not count as failures.
        if (!f || f->type != kPacketInputHistory)
            continue;
        std::optional<std::vector<HistoryEntry>> history = DecodeInputHistory(f->payload);
        // A refused history counts as one failure and adds no entries, however many it was meant
        // to hold.
        if (!history) {
            failed.push_back(f->payload);
            continue;
        }
        for (const HistoryEntry& e : *history) {
            if (!seen.insert(e.sequence).second)
                continue;
            // Counted before decoding, so HistoryEntries includes entries whose payload is then
            // refused.
            ++entries;
            std::optional<InputPacket> p = DecodeInputPacket(e.payload, m_countedItems);
            if (p)
                packets.push_back(*p);
            else
                failed.push_back(e.payload);
        }
    }
}

std::vector<InputPacket> InputPeer::Packets() const {
    std::vector<InputPacket> packets;
    std::vector<Bytes> failed;
    size_t entries;
    Collect(packets, failed, entries);
    return packets;
}

size_t InputPeer::DecodeFailures() const { return FailedPayloads().size(); }

std::vector<Bytes> InputPeer::FailedPayloads() const {
    std::vector<InputPacket> packets;
    std::vector<Bytes> failed;
    size_t entries;
    Collect(packets, failed, entries);
    return failed;
}

size_t InputPeer::HistoryEntries() const {
    std::vector<InputPacket> packets;
    std::vector<Bytes> failed;
    size_t entries;
    Collect(packets, failed, entries);
    return entries;
}

std::vector<InputEvent> InputPeer::Events() const {
    struct PlayerState {
        uint16_t joystick[2] = {0, 0};
        uint16_t analogueButtons = 0;
        std::set<int> keys;
    } state[4];
    std::vector<InputEvent> events;
    auto bits = [&](int player, InputEvent::Kind kind, int index, uint16_t before, uint16_t after) {
        // XOR leaves the changed bits, reported from lowest to highest: 0x0011 followed by 0x0012
        // gives 0x1 released and 0x2 pressed, and nothing for 0x10. The counter is 32 bits wide so
        // that it can pass 0x8000; in 16 bits it would wrap to 0 and the loop would never end.
        for (uint32_t bit = 1; bit <= 0x8000; bit <<= 1) {
            if (((before ^ after) & bit) == 0)
                continue;
            InputEvent e;
            e.player = player;
            e.kind = kind;
            e.index = index;
            e.bit = bit;
            e.down = (after & bit) != 0;
            // Start and coin ride in joystick 0's word.
            if (kind == InputEvent::Joystick && index == 0 && bit == 0x2000)
                e.kind = InputEvent::Start;
            if (kind == InputEvent::Joystick && index == 0 && bit == 0x4000)
                e.kind = InputEvent::Coin;
            events.push_back(e);
        }
    };
    for (const InputPacket& p : Packets()) {
        PlayerState& s = state[p.player];
        for (int j = 0; j < 2; ++j) {
            // This tests presence, not value. A missing word leaves the state alone, while a word
            // of 0 releases every bit that was held.
            if (!p.joystick[j])
                continue;
            bits(p.player, InputEvent::Joystick, j, s.joystick[j], *p.joystick[j]);
            s.joystick[j] = *p.joystick[j];
        }
        if (p.analogueButtons) {
            bits(p.player, InputEvent::AnalogueButtons, 0, s.analogueButtons, *p.analogueButtons);
            s.analogueButtons = *p.analogueButtons;
        }
        for (int a = 0; a < 6; ++a) {
            if (!p.axis[a])
                continue;
            // Axis values and keys are not compared with earlier ones, so a repeated value or key
            // state gives a repeated event.
            InputEvent e;
            e.kind = InputEvent::Axis;
            e.player = p.player;
            e.index = a;
            e.value = *p.axis[a];
            events.push_back(e);
        }
        for (const InputPacket::Key& k : p.keys) {
            InputEvent e;
            e.kind = InputEvent::Key;
            e.player = p.player;
            e.index = k.code;
            e.down = k.down;
            events.push_back(e);
            if (k.down)
                s.keys.insert(k.code);
            else
                s.keys.erase(k.code);
        }
    }
    return events;
}

std::vector<std::string> InputPeer::EventTexts() const {
    std::vector<std::string> texts;
    for (const InputEvent& e : Events())
        texts.push_back(e.Text());
    return texts;
}

// The condition is tested before the deadline, so even a zero timeout checks once. It receives the
// full event list each time, not just what is new.
bool InputPeer::WaitForEvents(const std::function<bool(const std::vector<InputEvent>&)>& condition,
                              std::chrono::milliseconds timeout) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition(Events()))
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The count covers all matching events since the start, not since this call: to wait for a second
// press, pass 2.
bool InputPeer::WaitForEvent(const std::string& text, std::chrono::milliseconds timeout, size_t count) const {
    return WaitForEvents(
        [&](const std::vector<InputEvent>& events) {
            size_t n = 0;
            for (const InputEvent& e : events)
                n += e.Text() == text ? 1 : 0;
            return n >= count;
        },
        timeout);
}

} // namespace gameserver
