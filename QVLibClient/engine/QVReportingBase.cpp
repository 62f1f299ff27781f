// Reporting target: health window and settle event, game events, pause
// states and input-lag bookkeeping.
#include "engine/QVReportingBase.h"

#include "log/QVLog.h"
#include "log/QVLogTopics.h"
#include "osa/OSAEvent.h"

#include <iterator>

namespace {

// Must match the window's template size of 10: the settle check compares the window's count with
// it, so a larger value could never be reached.
constexpr uint64_t kSettleRatings = 10;
// A disagreeing confirmation within this time of the request may still be
// in flight and is not reported.
constexpr uint32_t kPauseSyncGraceMs = 1000;

} // namespace

const char* connectionHealthString(tReportingConnectionHealth health) {
    static const char* const kNames[] = {"None", "Poor", "Acceptable", "Good", "Excellent"};
    static_assert(sizeof kNames / sizeof kNames[0] == REPORTING_HEALTH_EXCELLENT + 1, "one name per rating");
    // The unsigned cast lets one comparison reject both ends: -1 becomes 4294967295, which is
    // above 4 just as 5 is.
    const uint32_t index = static_cast<uint32_t>(health);
    return index <= REPORTING_HEALTH_EXCELLENT ? kNames[index] : "??? INVALID ???";
}

CQVReportingBase::CQVReportingBase(COSAEvent* settleEvent)
    : m_stateLock("ReportingTargetState"), m_connectionHealth(4), m_sentLock("ReportingTargetSentInputPackets"),
      m_receivedLock("ReportingTargetReceivedInputPackets"), m_pSettleEvent(settleEvent) {}

CQVReportingBase::~CQVReportingBase() = default;

void CQVReportingBase::UpdateConnectionHealth(tReportingConnectionHealth health) {
    bool fire = false;
    {
        CritSectScope scope(&m_stateLock);
        m_connectionHealth.AddRollingSample(static_cast<int32_t>(health));
    }
    QVLogLine(LOG_CONNECTION_QUALITY, "Connection: New health stat: %d", static_cast<int>(health));
    // Loaded once, so the null test and the SetEvent call use the same pointer even if
    // SetSettleEvent swaps it in between. With no event attached the settle check is skipped and
    // m_bSettled keeps its value.
    COSAEvent* const settleEvent = m_pSettleEvent.load();
    if (!settleEvent)
        return;
    {
        CritSectScope scope(&m_stateLock);
        // Ten ratings of 3 fire once; an eleventh 3 finds m_bSettled set and does nothing. A 2
        // then breaks the run and clears the flag, so the next ten equal ratings fire again.
        if (m_connectionHealth.GetCount() != kSettleRatings || m_connectionHealth.GetRunLength() < kSettleRatings) {
            m_bSettled = false;
        } else if (!m_bSettled) {
            m_bSettled = true;
            fire = true;
        }
    }
    // Signalled after the scope has closed, because m_stateLock must not be held while another
    // lock may be taken.
    if (fire)
        settleEvent->SetEvent();
}

int CQVReportingBase::GetConnectionHealth() const {
    CritSectScope scope(&m_stateLock);
    return m_connectionHealth.GetLast();
}

int CQVReportingBase::GetSmoothedConnectionHealth() const {
    CritSectScope scope(&m_stateLock);
    const uint64_t count = m_connectionHealth.GetCount();
    // Keeps the division below from running on an empty window.
    if (count == 0)
        return 0;
    const float mean = static_cast<float>(m_connectionHealth.GetSum()) / static_cast<float>(count);
    // The cast truncates, so adding 0.5 first rounds half up: five 3s and five 4s give 3.5, then
    // 4.0, hence 4.
    return static_cast<int>(mean + 0.5f);
}

RollingWindow<int32_t, 10> CQVReportingBase::GetConnectionHealthWindow() const {
    CritSectScope scope(&m_stateLock);
    // Returns a copy made under the lock, so the caller can work out its statistics while new
    // ratings arrive.
    return m_connectionHealth;
}

void CQVReportingBase::ResetConnectionHealthWindow() {
    CritSectScope scope(&m_stateLock);
    // m_bSettled is left alone here. With an event attached, the next rating finds a window that
    // is not full and clears it, so ten more equal ratings fire again even if the rating never
    // changed.
    m_connectionHealth.Reset();
}

void CQVReportingBase::ReportFrameTiming(uint32_t a, uint32_t b, uint32_t c) {
    // One lock spans all three values, so GetFrameTiming cannot return a mix of two reports.
    CritSectScope scope(&m_stateLock);
    m_auFrameTiming[0] = a;
    m_auFrameTiming[1] = b;
    m_auFrameTiming[2] = c;
}

void CQVReportingBase::GetFrameTiming(uint32_t& a, uint32_t& b, uint32_t& c) const {
    CritSectScope scope(&m_stateLock);
    a = m_auFrameTiming[0];
    b = m_auFrameTiming[1];
    c = m_auFrameTiming[2];
}

void CQVReportingBase::ReportGameEvent(int localPlayer, const std::string& text) {
    {
        // The inner block drops m_stateLock before logging, since the logger takes locks of its
        // own.
        CritSectScope scope(&m_stateLock);
        m_gameEvents.push_back({localPlayer, text});
    }
    QVLogLine(INFO, "CQVReportingBase::ReportGameEvent(): In-game event for local player %d: %s", localPlayer,
              text.c_str());
}

bool CQVReportingBase::RetrieveEvent(int& localPlayer, std::string& text) {
    CritSectScope scope(&m_stateLock);
    if (m_gameEvents.empty())
        return false;
    localPlayer = m_gameEvents.front().localPlayer;
    // The text is moved rather than copied, which is fine because pop_front destroys the emptied
    // entry next. Events leave in the order they were queued.
    text = std::move(m_gameEvents.front().text);
    m_gameEvents.pop_front();
    return true;
}

// The pause fields are used without a lock taken here, so callers must serialise the pause methods
// themselves.
void CQVReportingBase::ReportServerPauseState(bool paused) {
    QVLogLine(INFO, "CQVReportingBase::ReportServerPauseState(): Server pause state: %d", paused ? 1 : 0);
    const uint32_t now = m_pClock->GetTimeMS();
    if (m_uFirstServerPauseTime == kNoTime) {
        QVLogLine(INFO, "First server pause state recorded");
        m_uFirstServerPauseTime = now;
    }
    m_uLastServerPauseTime = now;
    m_bServerPaused = paused;
    if (m_uClientRequestTime != kNoTime) {
        // Unsigned subtraction stays right when the millisecond clock wraps: a request at
        // 4294967000 and a report at 1000 give 1296.
        const uint32_t elapsed = now - m_uClientRequestTime;
        // At exactly 1000 ms a disagreement is still tolerated; from 1001 ms it is logged. The
        // state is only recorded and logged, not corrected.
        if (elapsed > kPauseSyncGraceMs && paused != m_bClientPaused)
            QVLogLine(ERROR, "Client requested pause state %s %ums ago, but server is not in sync",
                      m_bClientPaused ? "true" : "false", elapsed);
    }
}

void CQVReportingBase::ReportClientPauseState(bool paused) {
    m_uClientRequestTime = m_pClock->GetTimeMS();
    m_bClientPaused = paused;
    QVLogLine(IMPORTANT, "Client pause state now: %s", paused ? "true" : "false");
}

bool CQVReportingBase::IsPauseStateOutOfSync() const {
    // m_bServerPaused starts as false, so without this test a client pause would count as out of
    // sync before the server had said anything.
    if (m_uFirstServerPauseTime == kNoTime)
        return false;
    return m_bClientPaused != m_bServerPaused;
}

// Compares times only: after a request at 5000, a report at 4800 does not confirm it and one at
// 5000 does, whichever state it carried. IsPauseStateOutOfSync compares the states.
bool CQVReportingBase::IsPauseStateConfirmed() const { return m_uLastServerPauseTime >= m_uClientRequestTime; }

void CQVReportingBase::ReportSentInputIndex(uint16_t inputIndex) {
    {
        CritSectScope scope(&m_sentLock);
        // A set, so sending the same index twice keeps one entry, and its ascending order is what
        // ClearDataForInputIndex relies on.
        m_sentInputIndexes.insert(inputIndex);
    }
    QVLogLine(LOG_INPUT_LAG_LIVE, "Input Lag: Sending %u", static_cast<unsigned>(inputIndex));
}

void CQVReportingBase::ReportReceivedInputIndexes(uint16_t frameIndex, const std::set<uint16_t>& inputIndexes) {
    for (uint16_t index : inputIndexes)
        QVLogLine(LOG_INPUT_LAG_LIVE, "Input Lag: Received %u during %u", static_cast<unsigned>(index),
                  static_cast<unsigned>(frameIndex));
    CritSectScope scope(&m_receivedLock);
    auto found = m_acknowledgedInputs.find(frameIndex);
    if (found == m_acknowledgedInputs.end()) {
        m_acknowledgedInputs.emplace(frameIndex, inputIndexes);
        return;
    }
    QVLogLine(WARNING, "Duplicate acknowledgement for frame %d", static_cast<int>(frameIndex));
    // A repeated frame is merged, not replaced: {5, 6} followed by {6, 7} leaves {5, 6, 7}.
    found->second.insert(inputIndexes.begin(), inputIndexes.end());
}

void CQVReportingBase::ReadInputIndexes(uint16_t frameIndex, std::set<uint16_t>& out) {
    out.clear();
    CritSectScope scope(&m_receivedLock);
    auto found = m_acknowledgedInputs.find(frameIndex);
    if (found != m_acknowledgedInputs.end())
        out = found->second;
}

void CQVReportingBase::ClearDataForFrameIndex(uint16_t frameIndex) {
    CritSectScope scope(&m_receivedLock);
    auto found = m_acknowledgedInputs.find(frameIndex);
    if (found == m_acknowledgedInputs.end()) {
        QVLogLine(INFO, "Trying to delete info for frame %d that is not in list", static_cast<int>(frameIndex));
        return;
    }
    // The end of an erase range is exclusive, so std::next is needed to include the frame itself:
    // with 3, 5 and 9 held, clearing 5 leaves only 9.
    m_acknowledgedInputs.erase(m_acknowledgedInputs.begin(), std::next(found));
}

void CQVReportingBase::ClearDataForInputIndex(uint16_t inputIndex) {
    CritSectScope scope(&m_sentLock);
    auto found = m_sentInputIndexes.find(inputIndex);
    if (found == m_sentInputIndexes.end()) {
        QVLogLine(WARNING, "Trying to delete info for input index %d that is not in list",
                  static_cast<int>(inputIndex));
        return;
    }
    // Same range erase as for frames, but under m_sentLock; acknowledged frames that mention these
    // indexes are untouched.
    m_sentInputIndexes.erase(m_sentInputIndexes.begin(), std::next(found));
}

size_t CQVReportingBase::GetSentInputIndexCount() {
    CritSectScope scope(&m_sentLock);
    return m_sentInputIndexes.size();
}

size_t CQVReportingBase::GetAcknowledgedFrameCount() {
    CritSectScope scope(&m_receivedLock);
    return m_acknowledgedInputs.size();
}
