#pragma once
// kite2d::Blink: toggles the target's visibility `times` times over its
// duration (hidden for the first half of each blink, shown for the second).
// stop() puts back the visibility the target had at the start; an action
// removed through the action manager is not stopped, so it does not. With 0
// blinks the target stays hidden until stopped.
//
// Kite thread only.

#include "kite/2d/ActionInterval.h"

namespace kite2d {

class Blink : public ActionInterval {
public:
    // Null, after a log line, when blinks < 0.
    static Blink* create(float duration, int blinks);
    bool initWithDuration(float duration, int blinks);

    Blink* clone() const override;
    // A blink of the same duration and count.
    Blink* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

protected:
    Blink() = default;

    int _times = 0;
    bool _originalState = false;
};

} // namespace kite2d
