#pragma once
// kite2d::Ref: the intrusive reference count every shared engine object
// derives from (nodes, scenes, actions, the scheduler, textures, the GL view,
// the Director itself).
//
// A new object has count 1, owned by whoever made it. retain() adds one,
// release() drops one and deletes the object through its virtual destructor
// when the count reaches 0. autorelease() hands the caller's reference to the
// current autorelease pool, which drops it when the Director clears the pool
// at the end of the frame.
//
// Kite thread only: counts are plain integers, not atomics. Ref-counted
// objects are always heap objects. Releasing below zero or retaining a
// deleted object is a caller bug (asserted in debug builds, not reported).

#include <cstdint>

namespace kite2d {

class Ref {
public:
    virtual ~Ref();

    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain();
    void release();
    // Returns this object; the count does not change (the reference moves to
    // the pool).
    Ref* autorelease();

    uint32_t getReferenceCount() const { return _referenceCount; }

protected:
    Ref();

private:
    uint32_t _referenceCount;
};

// Member function of a Ref taking the frame's time, as the scheduler's timers
// and per-frame selectors call it.
using ScheduleSelector = void (Ref::*)(float);

} // namespace kite2d

#define KT_SCHEDULE_SELECTOR(selector) static_cast<kite2d::ScheduleSelector>(&selector)
