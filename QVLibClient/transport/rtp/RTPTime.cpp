/*
 * Holds times and spans as seconds plus microseconds and converts them to and from doubles and NTP
 * timestamps. The constructors bring the microseconds below 1000000, and the arithmetic keeps them
 * there. Comparison, sleeping and the NTP conversion rely on that bound.
 */
#include "transport/rtp/RTPTime.h"

#include <cmath>
#include <ctime>
#include <sys/time.h>

namespace qvrtp {

RTPTime RTPTime::CurrentTime() {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return RTPTime(static_cast<uint32_t>(tv.tv_sec), static_cast<uint32_t>(tv.tv_usec));
}

void RTPTime::Wait(const RTPTime& delay) {
    struct timespec req;
    req.tv_sec = static_cast<time_t>(delay.sec_);
    req.tv_nsec = static_cast<long>(delay.usec_) * 1000L;
    nanosleep(&req, nullptr);
}

RTPTime::RTPTime(uint32_t seconds, uint32_t microseconds) : sec_(seconds), usec_(microseconds) {
    // Carries the excess into seconds: (1, 2500000) becomes 3 s and 500000 us.
    if (usec_ >= 1000000u) {
        sec_ += usec_ / 1000000u;
        usec_ %= 1000000u;
    }
}

RTPTime::RTPTime(double seconds) : sec_(0), usec_(0) {
    // Written as a negation so that NaN also gives zero.
    if (!(seconds > 0.0))
        return;
    // Saturates, because casting a double of 2^32 or more to uint32_t is undefined.
    if (seconds >= 4294967296.0) {
        sec_ = 0xFFFFFFFFu;
        usec_ = 999999u;
        return;
    }
    double whole = std::floor(seconds);
    sec_ = static_cast<uint32_t>(whole);
    double frac = (seconds - whole) * 1e6;
    usec_ = static_cast<uint32_t>(frac);
    if (usec_ >= 1000000u)
        usec_ = 999999u;
}

RTPTime::RTPTime(const RTPNTPTime& ntp) : sec_(0), usec_(0) {
    if (ntp.GetMSW() < RTP_NTPTIMEOFFSET)
        return;
    sec_ = ntp.GetMSW() - RTP_NTPTIMEOFFSET;
    usec_ = static_cast<uint32_t>((static_cast<uint64_t>(ntp.GetLSW()) * 1000000u) >> 32);
}

RTPNTPTime RTPTime::GetNTPTime() const {
    uint32_t msw = sec_ + RTP_NTPTIMEOFFSET;
    // Widened before the shift to keep the high bits; 500000 us gives 0x80000000.
    uint32_t lsw = static_cast<uint32_t>((static_cast<uint64_t>(usec_) << 32) / 1000000u);
    return RTPNTPTime(msw, lsw);
}

RTPTime& RTPTime::operator-=(const RTPTime& t) {
    if (*this < t) {
        sec_ = 0;
        usec_ = 0;
        return *this;
    }
    sec_ -= t.sec_;
    // Borrows a second: 5.2 s - 3.7 s leaves 1 s and 500000 us.
    if (usec_ < t.usec_) {
        sec_ -= 1;
        usec_ = usec_ + 1000000u - t.usec_;
    } else {
        usec_ -= t.usec_;
    }
    return *this;
}

RTPTime& RTPTime::operator+=(const RTPTime& t) {
    sec_ += t.sec_;
    usec_ += t.usec_;
    // Both parts were below 1000000, so one carry is enough.
    if (usec_ >= 1000000u) {
        sec_ += 1;
        usec_ -= 1000000u;
    }
    return *this;
}

bool RTPTime::operator<(const RTPTime& t) const {
    if (sec_ != t.sec_)
        return sec_ < t.sec_;
    return usec_ < t.usec_;
}

} // namespace qvrtp
