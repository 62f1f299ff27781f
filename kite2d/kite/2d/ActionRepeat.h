#pragma once
// kite2d::Repeat runs an action a given number of times; kite2d::RepeatForever
// runs an interval action until it is removed.
//
// Repeat drives its inner action through update(): between repetitions the
// inner action gets its progress within the running repetition; a step that
// crosses the end of a repetition finishes it with update(1), stops it and
// restarts it, as many times as the step crossed, then hands the new
// repetition the time already spent in it. The last repetition always ends
// on update(1) and leaves the inner action stopped. An instant inner action
// runs all its repetitions on the first step.
//
// RepeatForever steps its inner action and restarts it when it is done,
// carrying the overshoot of the finished repetition into the new one (reduced
// modulo the inner duration). It never reports done; its stop does not stop
// the inner action.
//
// Kite thread only.

#include "kite/2d/ActionInterval.h"

namespace kite2d {

class Repeat : public ActionInterval {
public:
    // Null for a null action. Duration := max(FLT_EPSILON, times × the
    // action's duration).
    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    bool initWithAction(FiniteTimeAction* action, unsigned int times);

    FiniteTimeAction* getInnerAction() const { return _innerAction; }
    void setInnerAction(FiniteTimeAction* action);

    Repeat* clone() const override;
    Repeat* reverse() const override;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    Repeat() = default;
    ~Repeat() override;

    unsigned int _times = 0;
    unsigned int _total = 0; // repetitions completed
    float _nextDt = 0.0f; // the progress at which the running repetition ends
    bool _actionInstant = false;
    FiniteTimeAction* _innerAction = nullptr; // retained
};

class RepeatForever : public ActionInterval {
public:
    // Null (after a log line) for a null action.
    static RepeatForever* create(ActionInterval* action);
    bool initWithAction(ActionInterval* action);

    ActionInterval* getInnerAction() const { return _innerAction; }
    void setInnerAction(ActionInterval* action);

    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;

protected:
    RepeatForever() = default;
    ~RepeatForever() override;

    ActionInterval* _innerAction = nullptr; // retained
};

} // namespace kite2d
