#pragma once
// kite2d::ActionInterval: the base of every action that lasts a given time.
// step() turns the frame delta times into a progress from 0 to 1 and hands it
// to update(): the first step after a start only starts the clock (progress
// 0, its delta time is not counted); each later step adds its delta time. The
// action is done once the summed time is within FLT_EPSILON of the duration.
// Every duration is at least FLT_EPSILON, so an action made with duration 0
// is done right after its first step, having seen only update(0) (inside a
// Sequence or Spawn it also gets update(1)).
//
// kite2d::DelayTime waits; kite2d::ExtraAction is the empty filler that
// completes a Sequence or Spawn of a single action.
//
// Kite thread only.

#include "kite/2d/Action.h"

namespace kite2d {

class ActionInterval : public FiniteTimeAction {
public:
    // Duration := max(FLT_EPSILON, d) seconds; the clock is reset. Always
    // succeeds.
    bool initWithDuration(float d);

    // Seconds summed since the first step.
    float getElapsed() const { return _elapsed; }

    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    ActionInterval* clone() const override { return nullptr; }
    ActionInterval* reverse() const override { return nullptr; }

    float getAmplitudeRate() const { return 0.0f; }
    void setAmplitudeRate(float /*amplitudeRate*/) {}

protected:
    ActionInterval() = default;

    float _elapsed = 0.0f;
    bool _firstTick = true;
};

class DelayTime : public ActionInterval {
public:
    // Seconds; null only when out of memory.
    static DelayTime* create(float d);

    void update(float time) override;
    DelayTime* clone() const override;
    DelayTime* reverse() const override;

protected:
    DelayTime() = default;
};

class ExtraAction : public FiniteTimeAction {
public:
    static ExtraAction* create();

    ExtraAction* clone() const override;
    ExtraAction* reverse() const override;
    void step(float dt) override;
    void update(float time) override;

protected:
    ExtraAction() = default;
};

} // namespace kite2d
