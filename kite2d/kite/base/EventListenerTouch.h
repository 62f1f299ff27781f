#pragma once
// The two touch listener kinds. The dispatcher calls their callbacks itself
// (they have no forwarding callback):
//
// kite2d::EventListenerTouchOneByOne ("__kt_touch_one_by_one") sees each
// touch on its own. onTouchBegan answers whether it claims the touch; only
// claimed touches reach its other three callbacks, until they end or are
// cancelled. With swallowing on, a touch it claimed reaches no later
// one-by-one listener and no all-at-once listener.
//
// kite2d::EventListenerTouchAllAtOnce ("__kt_touch_all_at_once") sees, per
// event, the touches no one-by-one listener swallowed.
//
// Kite thread only.

#include "kite/base/EventListener.h"

#include <vector>

namespace kite2d {

class Touch;

class EventListenerTouchOneByOne : public EventListener {
public:
    static const std::string LISTENER_ID;

    // Autoreleased; null when memory runs out.
    static EventListenerTouchOneByOne* create();

    ~EventListenerTouchOneByOne() override;

    void setSwallowTouches(bool needSwallow) { _needSwallow = needSwallow; }
    bool isSwallowTouches() const { return _needSwallow; }

    // Refused without onTouchBegan.
    bool checkAvailable() override;
    // Also copies the claimed touches and the swallow flag.
    EventListenerTouchOneByOne* clone() override;

    // The touches claimed and not yet ended or cancelled; not owned. The
    // dispatcher forgets a claim when its touch ends or is cancelled and all
    // claims when the listener is removed, so a later touch record at the same
    // address is never taken for an old one.
    const std::vector<Touch*>& getClaimedTouches() const { return _claimedTouches; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

protected:
    EventListenerTouchOneByOne() = default;
    bool init();

private:
    friend class EventDispatcher;

    std::vector<Touch*> _claimedTouches;
    bool _needSwallow = false;
};

class EventListenerTouchAllAtOnce : public EventListener {
public:
    static const std::string LISTENER_ID;

    // Autoreleased; null when memory runs out.
    static EventListenerTouchAllAtOnce* create();

    ~EventListenerTouchAllAtOnce() override;

    // Refused with none of the four callbacks.
    bool checkAvailable() override;
    EventListenerTouchAllAtOnce* clone() override;

    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;

protected:
    EventListenerTouchAllAtOnce() = default;
    bool init();
};

} // namespace kite2d
