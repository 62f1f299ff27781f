#pragma once
// kite2d::ActionFloat: hands a callback a float that moves from `from` to
// `to` over the duration (to − (1 − t) × (to − from) at progress t), for
// animating values that are not node properties. Kite thread only.

#include "kite/2d/ActionInterval.h"

#include <functional>

namespace kite2d {

class ActionFloat : public ActionInterval {
public:
    using ActionFloatCallback = std::function<void(float value)>;

    // Seconds; the callback may be empty (then nothing is called).
    static ActionFloat* create(float duration, float from, float to, ActionFloatCallback callback);
    bool initWithDuration(float duration, float from, float to, ActionFloatCallback callback);

    ActionFloat* clone() const override;
    // From `to` back to `from`, with the same callback.
    ActionFloat* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ActionFloat() = default;

    float _from = 0.0f;
    float _to = 0.0f;
    float _delta = 0.0f;
    ActionFloatCallback _callback;
};

} // namespace kite2d
