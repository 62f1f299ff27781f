// CQVReportingBase: the reporting target of the client engine. It keeps the
// connection-health window (with an event that fires once the rating has
// settled), the queue of in-game events the server sends, the pause states
// the client asked for and the server confirmed, and the input-lag
// bookkeeping (input indexes sent, and which of them the server consumed
// during which frame).
//
// Threads: the engine thread calls every Report.../Read.../Clear... and
// UpdateConnectionHealth under the engine client's "ClientReportingTarget"
// lock; ReportSentInputIndex runs on the input thread under the same lock.
// The native client reads GetConnectionHealth, GetSmoothedConnectionHealth
// and RetrieveEvent from its own thread without that lock, so the health
// window and the event queue are guarded by a lock of the target's own
// ("ReportingTargetState"), never held while another lock is taken.
#pragma once

#include "osa/CritSect.h"
#include "osa/OSATimeProvider.h"
#include "osa/RollingWindow.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>

class COSAEvent;

enum tReportingConnectionHealth : int32_t {
    REPORTING_HEALTH_NONE = 0,
    REPORTING_HEALTH_POOR = 1,
    REPORTING_HEALTH_ACCEPTABLE = 2,
    REPORTING_HEALTH_GOOD = 3,
    REPORTING_HEALTH_EXCELLENT = 4,
};

// "None" .. "Excellent"; "??? INVALID ???" for any other value (negative too).
const char* connectionHealthString(tReportingConnectionHealth health);

class CQVReportingBase {
public:
    // settleEvent: set once each time the rating settles; may be null, not
    // owned (it must outlive this target).
    explicit CQVReportingBase(COSAEvent* settleEvent);
    virtual ~CQVReportingBase();
    CQVReportingBase(const CQVReportingBase&) = delete;
    CQVReportingBase& operator=(const CQVReportingBase&) = delete;

    virtual void ReportFrameTiming(uint32_t a, uint32_t b, uint32_t c);
    virtual void ReportGameEvent(int localPlayer, const std::string& text);
    virtual void ReportSentInputIndex(uint16_t inputIndex);
    virtual void ReportReceivedInputIndexes(uint16_t frameIndex, const std::set<uint16_t>& inputIndexes);
    // out is cleared, then filled with the indexes consumed during exactly
    // that frame; the map is not changed.
    virtual void ReadInputIndexes(uint16_t frameIndex, std::set<uint16_t>& out);
    // Erases the index and every numerically smaller one; an index not held
    // is logged and nothing changes. Likewise for frames.
    virtual void ClearDataForInputIndex(uint16_t inputIndex);
    virtual void ClearDataForFrameIndex(uint16_t frameIndex);
    virtual void ReportServerPauseState(bool paused);
    virtual void ReportClientPauseState(bool paused);
    // False until the server reported a state; then client != server.
    virtual bool IsPauseStateOutOfSync() const;
    // The server reported at or after the client's last request (unsigned).
    virtual bool IsPauseStateConfirmed() const;

    // Replaces the settle event (null detaches it; the owner does so before
    // the event goes). Any thread.
    void SetSettleEvent(COSAEvent* settleEvent) { m_pSettleEvent.store(settleEvent); }

    // Adds a rating 0..4 to the window; sets the settle event on the check at
    // which the window first holds ten equal ratings (edge-triggered).
    void UpdateConnectionHealth(tReportingConnectionHealth health);
    // The last rating (0 before any and after a reset).
    int GetConnectionHealth() const;
    // Mean of the window rounded half up; 0 when empty.
    int GetSmoothedConnectionHealth() const;
    // The oldest queued game event; false (outputs unchanged) when none.
    bool RetrieveEvent(int& localPlayer, std::string& text);

    // Health statistics for the engine client's dumps (Reset at each dump).
    RollingWindow<int32_t, 10> GetConnectionHealthWindow() const;
    void ResetConnectionHealthWindow();

    // Clock of the pause bookkeeping: the accurate OS clock unless a test
    // gives its own (not owned; set before use).
    void SetTimeProvider(OSATimeProvider* clock) { m_pClock = clock ? clock : &m_accurateClock; }

    // Read-outs for the engine client's diagnostics and for tests.
    void GetFrameTiming(uint32_t& a, uint32_t& b, uint32_t& c) const;
    uint32_t GetFirstServerPauseTime() const { return m_uFirstServerPauseTime; }
    uint32_t GetLastServerPauseTime() const { return m_uLastServerPauseTime; }
    uint32_t GetClientRequestTime() const { return m_uClientRequestTime; }
    bool GetServerPaused() const { return m_bServerPaused; }
    bool GetClientPaused() const { return m_bClientPaused; }
    size_t GetSentInputIndexCount();
    size_t GetAcknowledgedFrameCount();

    static constexpr uint32_t kNoTime = 0xFFFFFFFFu;

protected:
    mutable CritSect m_stateLock; // "ReportingTargetState": health window and events
    RollingWindow<int32_t, 10> m_connectionHealth;
    uint32_t m_auFrameTiming[3] = {0, 0, 0};
    uint32_t m_uFirstServerPauseTime = kNoTime;
    uint32_t m_uLastServerPauseTime = kNoTime;
    bool m_bServerPaused = false;
    uint32_t m_uClientRequestTime = kNoTime;
    bool m_bClientPaused = false;
    struct tGameEvent {
        int localPlayer;
        std::string text;
    };
    std::deque<tGameEvent> m_gameEvents;
    CritSect m_sentLock; // "ReportingTargetSentInputPackets"
    std::set<uint16_t> m_sentInputIndexes;
    CritSect m_receivedLock; // "ReportingTargetReceivedInputPackets"
    std::map<uint16_t, std::set<uint16_t>> m_acknowledgedInputs;
    std::atomic<COSAEvent*> m_pSettleEvent;
    bool m_bSettled = false;

private:
    OSAAccurateTimeProvider m_accurateClock;
    OSATimeProvider* m_pClock = &m_accurateClock;
};
