/*
 * Runs an inner action on a bent time scale: progress arrives in update, passes through a
 * tweenfunc curve and goes on to the inner action's update. The ease holds one reference on the
 * inner action from initWithAction until its destructor and passes start and stop on to it. The
 * create functions share one pattern of allocation, init and autoreleasedOrNull, so a null inner
 * action surfaces as a null result. Clone and reverse build on that by creating a new ease around
 * the inner action's own clone or reverse. Three macros write out the classes that differ in
 * curve, parameter and reverse class.
 */
#include "kite/2d/ActionEase.h"

#include "kite/2d/ActionCreate.h"
#include "kite/2d/TweenFunction.h"
#include "kite/base/Log.h"

#include <new>

namespace kite2d {

// ---- ActionEase

bool ActionEase::initWithAction(ActionInterval* action) {
    // Checked first because the duration is read from the action below. The clone and reverse
    // functions also lean on it: when the inner action's own clone or reverse is null, create
    // fails here and answers null.
    if (action == nullptr)
        return false;
    // The duration is copied once, so a later change to the inner action's duration does not reach
    // the ease. Failing here leaves a previously held inner action in place.
    if (!initWithDuration(action->getDuration()))
        return false;
    // Retain comes before release so that passing the action already held is harmless: its count
    // goes up by one and down by one and never touches zero in between.
    action->retain();
    if (_inner != nullptr)
        _inner->release();
    _inner = action;
    return true;
}

ActionEase::~ActionEase() {
    // Null when initialisation failed, since autoreleasedOrNull destroys such an object before it
    // ever held an inner action.
    if (_inner != nullptr)
        _inner->release();
}

// Hands out the pointer without adding a reference, so a caller that wants it to outlive the ease
// must retain it.
ActionInterval* ActionEase::getInnerAction() { return _inner; }

ActionEase* ActionEase::clone() const { return nullptr; }

ActionEase* ActionEase::reverse() const { return nullptr; }

void ActionEase::startWithTarget(Node* target) {
    // Tested before the base class is called, so a refused start leaves the ease's own target and
    // timing as they were.
    if (target == nullptr || _inner == nullptr) {
        log("ActionEase::startWithTarget error: target or _inner is nullptr!");
        return;
    }
    // The base start has to run first, because the inner action is then started with the _target
    // member rather than with the parameter.
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(_target);
}

void ActionEase::stop() {
    // The inner action is stopped before the ease itself, the opposite order to startWithTarget.
    // The null check lets an ease that has no inner action still run the base stop.
    if (_inner != nullptr)
        _inner->stop();
    ActionInterval::stop();
}

// Subclasses replace this to insert their curve. A class that does not, such as EaseRateAction
// itself, runs the inner action at its plain speed.
void ActionEase::update(float time) {
    if (_inner != nullptr)
        _inner->update(time);
}

// ---- EaseRateAction, EaseElastic

EaseRateAction* EaseRateAction::create(ActionInterval* action, float rate) {
    auto* ease = new (std::nothrow) EaseRateAction();
    // The test of ease keeps the init from being called on a null pointer when the allocation
    // failed; autoreleasedOrNull then answers null for it.
    return autoreleasedOrNull(ease, ease && ease->initWithAction(action, rate));
}

bool EaseRateAction::initWithAction(ActionInterval* action, float rate) {
    // Qualified because the two-argument overload hides the inherited one. The rate is stored
    // after success only, so a failed call keeps the old rate.
    if (!ActionEase::initWithAction(action))
        return false;
    _rate = rate;
    return true;
}

EaseRateAction* EaseRateAction::clone() const { return nullptr; }

// No curve is tied to this class, so there is nothing to reverse. EaseIn, EaseOut and EaseInOut
// override it: one with rate 2 gives the same class with rate 0.5, and reversing that gives 2
// again.
EaseRateAction* EaseRateAction::reverse() const { return nullptr; }

// Shared by the elastic classes, whose create functions call it with the caller's period; the
// value is stored as given, without a range check.
bool EaseElastic::initWithAction(ActionInterval* action, float period) {
    if (!ActionEase::initWithAction(action))
        return false;
    _period = period;
    return true;
}

// ---- EaseBezierAction

EaseBezierAction* EaseBezierAction::create(ActionInterval* action) {
    auto* ease = new (std::nothrow) EaseBezierAction();
    return autoreleasedOrNull(ease, ease && ease->initWithAction(action));
}

// Call it after create, which leaves the four values at 0. They are read afresh on each update, so
// a change during a run shows from the next update on.
void EaseBezierAction::setBezierParamer(float p0, float p1, float p2, float p3) {
    _p0 = p0;
    _p1 = p1;
    _p2 = p2;
    _p3 = p3;
}

void EaseBezierAction::update(float time) {
    // The curve's result is not clamped here, so control values outside 0 to 1 can hand the inner
    // action a progress outside that range.
    if (_inner != nullptr)
        _inner->update(tweenfunc::bezieratFunction(_p0, _p1, _p2, _p3, time));
}

EaseBezierAction* EaseBezierAction::clone() const {
    if (_inner == nullptr)
        return nullptr;
    // The new ease retains the copied inner action. Create takes no control values, so they are
    // set in a second step, skipped when create gave null.
    EaseBezierAction* copy = EaseBezierAction::create(_inner->clone());
    if (copy != nullptr)
        copy->setBezierParamer(_p0, _p1, _p2, _p3);
    return copy;
}

EaseBezierAction* EaseBezierAction::reverse() const {
    if (_inner == nullptr)
        return nullptr;
    // Null when the inner action cannot be reversed: around a FadeTo, whose reverse is null,
    // create fails and null is returned.
    EaseBezierAction* reversed = EaseBezierAction::create(_inner->reverse());
    if (reversed != nullptr)
        reversed->setBezierParamer(_p3, _p2, _p1, _p0);
    return reversed;
}

// ---- the fixed-curve classes: name, curve, the class reverse gives

#define KITE2D_DEFINE_EASE(Name, curve, Reverse)                                                                       \
    Name* Name::create(ActionInterval* action) {                                                                       \
        auto* ease = new (std::nothrow) Name();                                                                        \
        return autoreleasedOrNull(ease, ease && ease->initWithAction(action));                                         \
    }                                                                                                                  \
    void Name::update(float time) {                                                                                    \
        if (_inner != nullptr)                                                                                         \
            _inner->update(tweenfunc::curve(time));                                                                    \
    }                                                                                                                  \
    Name* Name::clone() const { return _inner != nullptr ? Name::create(_inner->clone()) : nullptr; }                  \
    ActionEase* Name::reverse() const { return _inner != nullptr ? Reverse::create(_inner->reverse()) : nullptr; }

// Each line defines create, update, clone and reverse for one class. The third name may be a class
// defined further down, as EaseExponentialOut is here, because the header has already declared
// them all. A curve symmetric in and out names itself. To add a class, declare it in the header
// and add its line here.
KITE2D_DEFINE_EASE(EaseExponentialIn, expoEaseIn, EaseExponentialOut)
KITE2D_DEFINE_EASE(EaseExponentialOut, expoEaseOut, EaseExponentialIn)
KITE2D_DEFINE_EASE(EaseExponentialInOut, expoEaseInOut, EaseExponentialInOut)
KITE2D_DEFINE_EASE(EaseSineIn, sineEaseIn, EaseSineOut)
KITE2D_DEFINE_EASE(EaseSineOut, sineEaseOut, EaseSineIn)
KITE2D_DEFINE_EASE(EaseSineInOut, sineEaseInOut, EaseSineInOut)
KITE2D_DEFINE_EASE(EaseBounceIn, bounceEaseIn, EaseBounceOut)
KITE2D_DEFINE_EASE(EaseBounceOut, bounceEaseOut, EaseBounceIn)
KITE2D_DEFINE_EASE(EaseBounceInOut, bounceEaseInOut, EaseBounceInOut)
KITE2D_DEFINE_EASE(EaseBackIn, backEaseIn, EaseBackOut)
KITE2D_DEFINE_EASE(EaseBackOut, backEaseOut, EaseBackIn)
KITE2D_DEFINE_EASE(EaseBackInOut, backEaseInOut, EaseBackInOut)
KITE2D_DEFINE_EASE(EaseQuadraticActionIn, quadraticIn, EaseQuadraticActionIn)
KITE2D_DEFINE_EASE(EaseQuadraticActionOut, quadraticOut, EaseQuadraticActionOut)
KITE2D_DEFINE_EASE(EaseQuadraticActionInOut, quadraticInOut, EaseQuadraticActionInOut)
KITE2D_DEFINE_EASE(EaseQuarticActionIn, quartEaseIn, EaseQuarticActionIn)
KITE2D_DEFINE_EASE(EaseQuarticActionOut, quartEaseOut, EaseQuarticActionOut)
KITE2D_DEFINE_EASE(EaseQuarticActionInOut, quartEaseInOut, EaseQuarticActionInOut)
KITE2D_DEFINE_EASE(EaseQuinticActionIn, quintEaseIn, EaseQuinticActionIn)
KITE2D_DEFINE_EASE(EaseQuinticActionOut, quintEaseOut, EaseQuinticActionOut)
KITE2D_DEFINE_EASE(EaseQuinticActionInOut, quintEaseInOut, EaseQuinticActionInOut)
KITE2D_DEFINE_EASE(EaseCircleActionIn, circEaseIn, EaseCircleActionIn)
KITE2D_DEFINE_EASE(EaseCircleActionOut, circEaseOut, EaseCircleActionOut)
KITE2D_DEFINE_EASE(EaseCircleActionInOut, circEaseInOut, EaseCircleActionInOut)
KITE2D_DEFINE_EASE(EaseCubicActionIn, cubicEaseIn, EaseCubicActionIn)
KITE2D_DEFINE_EASE(EaseCubicActionOut, cubicEaseOut, EaseCubicActionOut)
KITE2D_DEFINE_EASE(EaseCubicActionInOut, cubicEaseInOut, EaseCubicActionInOut)

#undef KITE2D_DEFINE_EASE

// ---- the rate classes: reverse with 1 / rate

#define KITE2D_DEFINE_RATE_EASE(Name, curve)                                                                           \
    Name* Name::create(ActionInterval* action, float rate) {                                                           \
        auto* ease = new (std::nothrow) Name();                                                                        \
        return autoreleasedOrNull(ease, ease && ease->initWithAction(action, rate));                                   \
    }                                                                                                                  \
    void Name::update(float time) {                                                                                    \
        if (_inner != nullptr)                                                                                         \
            _inner->update(tweenfunc::curve(time, _rate));                                                             \
    }                                                                                                                  \
    Name* Name::clone() const { return _inner != nullptr ? Name::create(_inner->clone(), _rate) : nullptr; }           \
    Name* Name::reverse() const { return _inner != nullptr ? Name::create(_inner->reverse(), 1.0f / _rate) : nullptr; }

KITE2D_DEFINE_RATE_EASE(EaseIn, easeIn)
KITE2D_DEFINE_RATE_EASE(EaseOut, easeOut)
KITE2D_DEFINE_RATE_EASE(EaseInOut, easeInOut)

#undef KITE2D_DEFINE_RATE_EASE

// ---- the elastic classes: in and out swap on reverse, the period stays

#define KITE2D_DEFINE_ELASTIC_EASE(Name, curve, Reverse)                                                               \
    Name* Name::create(ActionInterval* action, float period) {                                                         \
        auto* ease = new (std::nothrow) Name();                                                                        \
        return autoreleasedOrNull(ease, ease && ease->initWithAction(action, period));                                 \
    }                                                                                                                  \
    void Name::update(float time) {                                                                                    \
        if (_inner != nullptr)                                                                                         \
            _inner->update(tweenfunc::curve(time, _period));                                                           \
    }                                                                                                                  \
    Name* Name::clone() const { return _inner != nullptr ? Name::create(_inner->clone(), _period) : nullptr; }         \
    EaseElastic* Name::reverse() const {                                                                               \
        return _inner != nullptr ? Reverse::create(_inner->reverse(), _period) : nullptr;                              \
    }

KITE2D_DEFINE_ELASTIC_EASE(EaseElasticIn, elasticEaseIn, EaseElasticOut)
KITE2D_DEFINE_ELASTIC_EASE(EaseElasticOut, elasticEaseOut, EaseElasticIn)
KITE2D_DEFINE_ELASTIC_EASE(EaseElasticInOut, elasticEaseInOut, EaseElasticInOut)

#undef KITE2D_DEFINE_ELASTIC_EASE

} // namespace kite2d
