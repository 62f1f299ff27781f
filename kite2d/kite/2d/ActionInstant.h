#pragma once
// kite2d::ActionInstant: an action that does its whole work in one call. Run
// on its own it acts on the first step the action manager gives it (step
// calls update(1)) and is done at once; inside a Sequence, Spawn or Repeat it
// acts when the composite reaches it (on any progress). Its duration is 0.
//
// The family: Show, Hide, ToggleVisibility (the target's visibility),
// RemoveSelf (takes the target out of its parent, optionally cleaning it up,
// which stops its actions, this one included), FlipX and FlipY (the target's
// flip when it is a sprite; any other node is left alone with a log line),
// Place (the target's position). The callback actions are in
// ActionCallFunc.h. An action without a target does nothing.
//
// Kite thread only.

#include "kite/2d/Action.h"
#include "kite/math/Vec2.h"

namespace kite2d {

class ActionInstant : public FiniteTimeAction {
public:
    ActionInstant* clone() const override { return nullptr; }
    ActionInstant* reverse() const override { return nullptr; }
    // Always true.
    bool isDone() const override;
    // Ignores dt and calls update(1).
    void step(float dt) override;
    void update(float time) override;

protected:
    ActionInstant() = default;
};

class Show : public ActionInstant {
public:
    static Show* create();
    void update(float time) override;
    Show* clone() const override;
    // A Hide.
    ActionInstant* reverse() const override;

protected:
    Show() = default;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float time) override;
    Hide* clone() const override;
    // A Show.
    ActionInstant* reverse() const override;

protected:
    Hide() = default;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    void update(float time) override;
    ToggleVisibility* clone() const override;
    ToggleVisibility* reverse() const override;

protected:
    ToggleVisibility() = default;
};

class RemoveSelf : public ActionInstant {
public:
    // With `isNeedCleanUp` the target is cleaned up as it leaves (its actions
    // and timers stop).
    static RemoveSelf* create(bool isNeedCleanUp = true);
    bool init(bool isNeedCleanUp);
    void update(float time) override;
    RemoveSelf* clone() const override;
    RemoveSelf* reverse() const override;

protected:
    RemoveSelf() = default;

    bool _isNeedCleanUp = true;
};

class FlipX : public ActionInstant {
public:
    static FlipX* create(bool x);
    bool initWithFlipX(bool x);
    void update(float time) override;
    FlipX* clone() const override;
    // The opposite flip.
    FlipX* reverse() const override;

protected:
    FlipX() = default;

    bool _flipX = false;
};

class FlipY : public ActionInstant {
public:
    static FlipY* create(bool y);
    bool initWithFlipY(bool y);
    void update(float time) override;
    FlipY* clone() const override;
    // The opposite flip.
    FlipY* reverse() const override;

protected:
    FlipY() = default;

    bool _flipY = false;
};

class Place : public ActionInstant {
public:
    // Points, in the parent's space.
    static Place* create(const Vec2& pos);
    bool initWithPosition(const Vec2& pos);
    void update(float time) override;
    Place* clone() const override;
    Place* reverse() const override;

protected:
    Place() = default;

    Vec2 _position;
};

} // namespace kite2d
