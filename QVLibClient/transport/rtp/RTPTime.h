#pragma once
// Wall-clock time of the RTP library (seconds cut to 32 bits and
// microseconds) and its NTP form for sender reports.

#include <cstdint>

namespace qvrtp {

// NTP timestamp: seconds since 1900 (most significant word) and the fraction
// of a second in units of 2^-32 (least significant word).
class RTPNTPTime {
public:
    RTPNTPTime(uint32_t msw = 0, uint32_t lsw = 0) : msw_(msw), lsw_(lsw) {}
    uint32_t GetMSW() const { return msw_; }
    uint32_t GetLSW() const { return lsw_; }

private:
    uint32_t msw_;
    uint32_t lsw_;
};

// Seconds between 1900-01-01 (NTP epoch) and 1970-01-01 (Unix epoch).
constexpr uint32_t RTP_NTPTIMEOFFSET = 2208988800u;

class RTPTime {
public:
    // gettimeofday, seconds cut to 32 bits. Any thread.
    static RTPTime CurrentTime();
    // Sleeps for the given span; returns early only when interrupted.
    static void Wait(const RTPTime& delay);

    RTPTime(uint32_t seconds = 0, uint32_t microseconds = 0);
    // Seconds as a double; negative values give zero. Microseconds are
    // rounded down.
    explicit RTPTime(double seconds);
    // NTP form back to wall clock; an NTP seconds value below the 1970 offset
    // gives zero.
    explicit RTPTime(const RTPNTPTime& ntp);

    uint32_t GetSeconds() const { return sec_; }
    uint32_t GetMicroSeconds() const { return usec_; }
    double GetDouble() const { return double(sec_) + double(usec_) * 1e-6; }
    // Seconds + 2208988800 and microseconds / 10^6 x 2^32, truncated.
    RTPNTPTime GetNTPTime() const;
    bool IsZero() const { return sec_ == 0 && usec_ == 0; }

    // Subtraction stops at zero: spans in the library are never negative and
    // a clock step backwards must not turn into a span of 136 years.
    RTPTime& operator-=(const RTPTime& t);
    RTPTime& operator+=(const RTPTime& t);
    bool operator<(const RTPTime& t) const;
    bool operator>(const RTPTime& t) const { return t < *this; }
    bool operator<=(const RTPTime& t) const { return !(t < *this); }
    bool operator>=(const RTPTime& t) const { return !(*this < t); }
    bool operator==(const RTPTime& t) const { return sec_ == t.sec_ && usec_ == t.usec_; }
    bool operator!=(const RTPTime& t) const { return !(*this == t); }

private:
    uint32_t sec_;
    uint32_t usec_;
};

inline RTPTime operator+(RTPTime a, const RTPTime& b) { return a += b; }
inline RTPTime operator-(RTPTime a, const RTPTime& b) { return a -= b; }

} // namespace qvrtp
