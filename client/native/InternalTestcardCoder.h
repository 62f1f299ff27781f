#pragma once
// VorteluneConnection::InternalTestcardCoder: the stand-in video coder of a
// session without a server. It has no stages; the test card advances its
// statistics once per generated frame (FakeFrame) so that the diagnostics
// read frame rates and counts as in a real session.
//
// Threads: FakeFrame runs on "TestcardThread" (and once on the kite thread
// before it starts); the engine's diagnostics read the statistics on the
// kite thread (no engine thread runs without a server). Both hold
// StatisticsLock() ("TestcardStatistics").

#include "coder/Coder.h"
#include "osa/CritSect.h"

class OSATimeProvider;

namespace VorteluneConnection {

class InternalTestcardCoder : public CCoder {
public:
    InternalTestcardCoder();

    CCoderStage* CreateStage(eCoderClasses, unsigned long, const char*, long) override { return nullptr; }
    const tCoderStageInfo* getCoderStage(unsigned) override { return nullptr; }
    unsigned getNumCoderStages() override { return 0; }

    // One generated frame: the frame number goes up (65535 wraps to 1), the
    // frame count too, the frame's byte counts (0) join the totals, maxima
    // and the two windows, and the frame-rate counter marks an arrival now.
    // Caller holds StatisticsLock().
    void FakeFrame();

    // The frame-rate counter's clock (borrowed; null: the OS clock).
    void SetTimeProvider(OSATimeProvider* clock) { m_fpsStats.SetTimeProvider(clock); }

    CritSect& StatisticsLock() { return m_statisticsLock; }

private:
    CritSect m_statisticsLock; // "TestcardStatistics"
};

} // namespace VorteluneConnection
