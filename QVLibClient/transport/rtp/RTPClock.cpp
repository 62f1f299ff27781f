/*
 * Supplies the default clock as a single static object, built on the first System() call and
 * shared afterwards.
 */
#include "transport/rtp/RTPClock.h"

namespace qvrtp {

namespace {
class SystemClock final : public RTPClock {
public:
    RTPTime Now() const override { return RTPTime::CurrentTime(); }
};
} // namespace

const RTPClock& RTPClock::System() {
    static const SystemClock clock;
    return clock;
}

} // namespace qvrtp
