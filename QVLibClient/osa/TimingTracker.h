#pragma once
// TimingTracker: per numbered entry (a frame number, an input index), the
// millisecond time at which each of a fixed list of steps happened.
//
// Entries live in a current table; when it holds 1000 entries the next
// record rotates it into the previous table (dropping the older one), and
// lookups fall back to the previous table, so between 1000 and 2000
// entries are remembered. A time of 0 means "not recorded". Times are
// compared across the 32-bit clock wrap.
// Thread-safe: every operation holds the tracker's lock (the engine thread
// records, the native client's thread reads lags). A step number at or
// beyond the number of steps is ignored (reads 0).

#include "osa/CritSect.h"

#include <cstdint>
#include <map>
#include <vector>

class TimingTracker {
public:
    // `lockName` is borrowed (pass a literal).
    TimingTracker(const char* lockName, uint64_t steps);
    virtual ~TimingTracker() = default;
    TimingTracker(const TimingTracker&) = delete;
    TimingTracker& operator=(const TimingTracker&) = delete;

    void recordEventTimeInternal(uint32_t entry, uint64_t step, uint32_t timeMS);
    uint32_t getEventTime(uint32_t entry, uint64_t step) const;
    uint32_t getEarliestTime(uint32_t entry) const { return getEventTime(entry, 0); }
    // Milliseconds from step 0 to `step`; 0 when either is missing, or
    // (with a WARNING) when `step` is earlier than step 0.
    uint32_t getLagInternal(uint32_t entry, uint64_t step) const;
    // Forgets the entry and starts it again, all steps 0, in the current table.
    void clearEventTime(uint32_t entry);
    bool entryTimeExists(uint32_t entry, uint64_t step) const;
    // Logs the entry's timeline as one line at `level` (see the .cpp);
    // `stepNames` has one name per step.
    void logEvents(int level, uint32_t entry, const char* title, const char* const* stepNames) const;

    uint64_t GetStepCount() const { return m_steps; }
    uint32_t GetLastLoggedEntry() const;

protected:
    using Table = std::map<uint32_t, std::vector<uint32_t>>;

    // Caller holds m_lock.
    const std::vector<uint32_t>* FindLocked(uint32_t entry) const;

    uint32_t m_lastLoggedEntry = 0; // guarded by m_lock
    uint64_t m_maxEntries = 1000;
    Table m_current;
    Table m_previous;
    uint64_t m_steps;
    mutable CritSect m_lock;
};

// The steps of one input event, in order.
enum INPUT_EVENT_STEP : int32_t {
    MESSAGE_GENERATED = 0,
    MESSAGE_PROCESSED = 1,
    EMULATOR_PICKUP = 2,
    FRAME_GENERATED = 3,
    FRAME_RECEIVED = 4,
    FRAME_DISPLAYED = 5,
};
constexpr int INPUT_EVENT_STEP_COUNT = 6;

// Names of INPUT_EVENT_STEP, indexed by step.
extern const char* const INPUT_EVENT_STEP_NAMES[INPUT_EVENT_STEP_COUNT];

// Input timings ("InputFrameTimings", 6 steps). Recording FRAME_DISPLAYED
// logs the input's timeline at LOG_INPUT_LAG and makes it the last logged
// entry (the native client reports that input's lag).
class InputTimingTracker : public TimingTracker {
public:
    InputTimingTracker();
    void recordEventTime(uint32_t inputIndex, INPUT_EVENT_STEP step, uint32_t timeMS);
    uint32_t getLag(uint32_t inputIndex, INPUT_EVENT_STEP step) const { return getLagInternal(inputIndex, step); }
};
