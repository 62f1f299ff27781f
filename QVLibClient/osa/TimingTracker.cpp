#include "osa/TimingTracker.h"

#include "log/QVLog.h"
#include "osa/OSARollingDiff.h"

#include <string>

namespace {
std::string Padded(uint32_t v, size_t width) {
    std::string s = std::to_string(v);
    if (s.size() < width)
        s.insert(0, width - s.size(), ' ');
    return s;
}
} // namespace

TimingTracker::TimingTracker(const char* lockName, uint64_t steps) : m_steps(steps), m_lock(lockName) {}

const std::vector<uint32_t>* TimingTracker::FindLocked(uint32_t entry) const {
    auto it = m_current.find(entry);
    if (it != m_current.end())
        return &it->second;
    it = m_previous.find(entry);
    if (it != m_previous.end())
        return &it->second;
    return nullptr;
}

void TimingTracker::recordEventTimeInternal(uint32_t entry, uint64_t step, uint32_t timeMS) {
    if (step >= m_steps)
        return;
    CritSectScope scope(&m_lock);
    if (m_current.size() >= m_maxEntries) {
        m_previous.swap(m_current);
        m_current.clear();
    }
    auto prev = m_previous.find(entry);
    if (prev != m_previous.end()) {
        prev->second[step] = timeMS;
        return;
    }
    auto& times = m_current[entry];
    if (times.empty())
        times.assign(m_steps, 0);
    times[step] = timeMS;
}

uint32_t TimingTracker::getEventTime(uint32_t entry, uint64_t step) const {
    CritSectScope scope(&m_lock);
    const auto* times = FindLocked(entry);
    if (!times || step >= times->size())
        return 0;
    return (*times)[step];
}

uint32_t TimingTracker::getLagInternal(uint32_t entry, uint64_t step) const {
    uint32_t start, end;
    {
        CritSectScope scope(&m_lock);
        const auto* times = FindLocked(entry);
        if (!times || step >= times->size())
            return 0;
        start = (*times)[0];
        end = (*times)[step];
    }
    if (start == 0 || end == 0)
        return 0;
    if (RollingDiff(start, end) < 0) {
        QVLogLine(WARNING, "Timing %u end time (%u) is less than the start time (%u). Hope the clock wrapped.", entry,
                  end, start);
        return 0;
    }
    return end - start;
}

void TimingTracker::clearEventTime(uint32_t entry) {
    CritSectScope scope(&m_lock);
    m_previous.erase(entry);
    m_current[entry].assign(m_steps, 0);
}

bool TimingTracker::entryTimeExists(uint32_t entry, uint64_t step) const {
    CritSectScope scope(&m_lock);
    auto it = m_current.find(entry);
    if (it != m_current.end() && step < it->second.size() && it->second[step] != 0)
        return true;
    it = m_previous.find(entry);
    return it != m_previous.end() && step < it->second.size() && it->second[step] != 0;
}

uint32_t TimingTracker::GetLastLoggedEntry() const {
    CritSectScope scope(&m_lock);
    return m_lastLoggedEntry;
}

// "<title> : <entry:8> : <t0>" then per further step
// " , <name> : <delta:4>    <time:10>" ("----    ----" when missing; a
// missing step does not move the running time), then
// " : Total : <last recorded - t0:4>".
void TimingTracker::logEvents(int level, uint32_t entry, const char* title, const char* const* stepNames) const {
    if (!QVLogIsWorthLogging(level))
        return;
    std::vector<uint32_t> times;
    {
        CritSectScope scope(&m_lock);
        const auto* found = FindLocked(entry);
        if (found)
            times = *found;
    }
    const char* safeTitle = title ? title : "";
    if (times.empty()) {
        QVLogLine(level, "%s : No items for entry '%u'", safeTitle, entry);
        return;
    }
    auto name = [&](size_t i) { return stepNames && stepNames[i] ? stepNames[i] : ""; };
    std::string text = std::string(safeTitle) + " : " + Padded(entry, 8) + " : " + std::to_string(times[0]);
    uint32_t c = times[0];
    for (size_t i = 1; i < times.size(); ++i) {
        text += " , ";
        text += name(i);
        text += " : ";
        const uint32_t t = times[i];
        if (t == 0) {
            text += "----    ----";
            continue;
        }
        if (RollingDiff(c, t) < 0)
            QVLogLine(WARNING, "Frame order confusion. Stage'%s' has earlier time (%u) than later stage '%s' (%u)",
                      name(i), t, name(i - 1), c);
        text += Padded(t - c, 4) + "    " + Padded(t, 10);
        c = t;
    }
    text += " : Total : " + Padded(c - times[0], 4);
    QVLogLine(level, text);
}

const char* const INPUT_EVENT_STEP_NAMES[INPUT_EVENT_STEP_COUNT] = {
    "MESSAGE_GENERATED", "MESSAGE_PROCESSED", "EMULATOR_PICKUP", "FRAME_GENERATED", "FRAME_RECEIVED", "FRAME_DISPLAYED",
};

InputTimingTracker::InputTimingTracker() : TimingTracker("InputFrameTimings", INPUT_EVENT_STEP_COUNT) {}

void InputTimingTracker::recordEventTime(uint32_t inputIndex, INPUT_EVENT_STEP step, uint32_t timeMS) {
    recordEventTimeInternal(inputIndex, static_cast<uint64_t>(step), timeMS);
    if (step == FRAME_DISPLAYED) {
        logEvents(LOG_INPUT_LAG, inputIndex, "Input Event Lifetime", INPUT_EVENT_STEP_NAMES);
        CritSectScope scope(&m_lock);
        m_lastLoggedEntry = inputIndex;
    }
}
