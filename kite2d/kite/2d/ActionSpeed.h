#pragma once
// kite2d::Speed: runs an interval action at a scaled pace (every frame's
// delta time multiplied by the speed). Done when the inner action is; a Speed
// without an inner action is done at once and steps nothing. Kite thread
// only.

#include "kite/2d/Action.h"

namespace kite2d {

class ActionInterval;

class Speed : public Action {
public:
    // Null (after a log line) for a null action.
    static Speed* create(ActionInterval* action, float speed);
    bool initWithAction(ActionInterval* action, float speed);

    float getSpeed() const { return _speed; }
    void setSpeed(float speed) { _speed = speed; }
    ActionInterval* getInnerAction() const { return _innerAction; }
    // Retains the new action, releases the old one.
    void setInnerAction(ActionInterval* action);

    Speed* clone() const override;
    Speed* reverse() const override;
    bool isDone() const override;
    // Logs and starts nothing without a target or an inner action.
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;

protected:
    Speed() = default;
    ~Speed() override;

    float _speed = 0.0f;
    ActionInterval* _innerAction = nullptr; // retained
};

} // namespace kite2d
