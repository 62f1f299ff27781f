#pragma once
// When the internal test card draws its frames: frame n falls due at
// start + n x (1000 / rate) ms on the test card's clock. A frame that falls
// due while the thread was late is drawn once; the schedule then jumps to
// the first due time in the future instead of catching up in a burst.
// Times are u32 milliseconds compared across the wrap. Pure; used by
// "TestcardThread" only.

#include <cstdint>

namespace VorteluneConnection {

class TestcardSchedule {
public:
    // The clock may jump (a wrong clock, a suspended machine): a due time
    // further ahead than this is taken as a jump and the schedule restarts.
    static constexpr uint32_t kClockJumpMs = 10000000;

    // rate: frames per second, more than 0. The first frame (at start) is
    // drawn before the schedule is asked; frame 1 falls due next.
    TestcardSchedule(uint32_t start, float rate);

    // Whether the next frame is due at `now`. A due time implausibly far
    // ahead restarts the schedule at now (and the frame is due).
    bool IsDue(uint32_t now);
    // After a frame was drawn: the first due time later than `now`.
    void FrameDrawn(uint32_t now);
    // Milliseconds until the next frame (0 when due).
    uint32_t WaitMs(uint32_t now) const;

    uint32_t Next() const { return m_next; }
    uint32_t Count() const { return m_count; }

private:
    uint32_t DueTime(uint32_t count) const;

    uint32_t m_start;
    double m_intervalMs;
    uint32_t m_count = 1;
    uint32_t m_next;
};

} // namespace VorteluneConnection
