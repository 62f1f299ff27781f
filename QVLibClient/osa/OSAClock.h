#pragma once
// Millisecond clocks and sleeping of the OS layer.
//
// Clock values are unsigned 32-bit milliseconds that wrap about every 49.7
// days at an arbitrary moment: compare them only through RollingDiff or
// unsigned subtraction, never by magnitude. Both clocks read the monotonic
// clock (CLOCK_MONOTONIC), so a step of the wall clock never moves them;
// time-outs, pacing and measured intervals all rely on that.
// Every function here may be called from any thread and never fails.

#include <cstdint>

// Plain clock, for time-outs, pacing and bookkeeping.
uint32_t OSA_ReadMillisecondTimer();

// Accurate clock, for log preambles, receive stamps and measured timings.
// Same source as the plain clock on this platform.
uint32_t OSA_ReadAccurateMillisecondTimer();

// Milliseconds of a seconds + microseconds pair (an RTP library time),
// computed and truncated in 32 bits.
uint32_t toAccurateOsaMillisecs(uint32_t seconds, uint32_t microseconds);

// The same for a time with GetSeconds()/GetMicroSeconds() (qvrtp::RTPTime),
// without the OS layer depending on the RTP library.
template <class Time>
auto toAccurateOsaMillisecs(const Time& time)
    -> decltype(static_cast<uint32_t>(time.GetSeconds()), static_cast<uint32_t>(time.GetMicroSeconds()), uint32_t()) {
    return toAccurateOsaMillisecs(static_cast<uint32_t>(time.GetSeconds()),
                                  static_cast<uint32_t>(time.GetMicroSeconds()));
}

// Sleeps the calling thread for about `milliseconds` ms; 0 returns at once.
void osa_sleep(uint32_t milliseconds);

// Nothing to prepare on this platform; the engine calls them in pairs.
void osa_platform_time_setup();
void osa_platform_time_cleanup();
