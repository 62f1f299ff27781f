#pragma once
// Accumulating timer around a repeated piece of work (the coder brackets
// each decode with Start/Stop and prints the totals in its statistics).
// A stub on this platform: every reading is 0. One thread at a time.

#include <cstdint>
#include <memory>

class CPerformanceTimerImpl {
public:
    uint64_t total = 0;
    uint64_t max = 0;
    uint64_t start = 0;
    // Always 0 here: no cycle counter is used on this platform.
    static uint64_t GetAccurateTime() { return 0; }
};

class CPerformanceTimer {
public:
    CPerformanceTimer();
    ~CPerformanceTimer();
    CPerformanceTimer(const CPerformanceTimer&) = delete;
    CPerformanceTimer& operator=(const CPerformanceTimer&) = delete;

    void Reset(); // zeroes the counters
    void Start() {}
    void Stop() {}
    double GetTotalTimeMS() const { return 0.0; }
    double GetMaxTimeMS() const { return 0.0; }

private:
    std::unique_ptr<CPerformanceTimerImpl> m_impl;
};
