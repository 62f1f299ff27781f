#pragma once
// The wall clock as the session, the RTCP scheduler and the RTCP builder read it.
// The default reads RTPTime::CurrentTime(); tests hand in a clock they step by hand
// so report intervals and time-outs can be checked without sleeping.

#include "transport/rtp/RTPTime.h"

namespace qvrtp {

class RTPClock {
public:
    virtual ~RTPClock() = default;
    // Current wall-clock time. Called on the session owner's thread only.
    virtual RTPTime Now() const = 0;

    // The process-wide clock that reads gettimeofday; never null, never freed.
    static const RTPClock& System();
};

} // namespace qvrtp
