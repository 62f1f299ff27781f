#pragma once
// Ease actions: wrap one interval action (the inner action) and run it with
// distorted time. Each frame the ease action maps its progress t through an
// easing curve (TweenFunction.h) and hands the result to the inner action's
// update. It takes its duration from the inner action, starts and stops it
// with itself, clones it when cloned (the copy never shares it) and reverses
// by wrapping the inner action's reverse: the exponential, sine, bounce and
// back in and out classes reverse into their opposite, the others into the
// same class; the rate classes pass 1 / rate, the elastic ones the same
// period, EaseBezierAction its four values in reverse order.
//
// Every factory returns an autoreleased object, or null for a null inner
// action (nothing is logged) or when out of memory. Starting without a target
// or an inner action logs and starts nothing.
//
// Kite thread only.

#include "kite/2d/ActionInterval.h"

namespace kite2d {

class ActionEase : public ActionInterval {
public:
    // Retains the action; false for null.
    bool initWithAction(ActionInterval* action);

    virtual ActionInterval* getInnerAction();

    // Null: only the classes below are copied and reversed.
    ActionEase* clone() const override;
    ActionEase* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    // The time passed through unchanged.
    void update(float time) override;

protected:
    ActionEase() = default;
    ~ActionEase() override;

    ActionInterval* _inner = nullptr; // retained
};

// Power curves: the exponent is the rate.
class EaseRateAction : public ActionEase {
public:
    static EaseRateAction* create(ActionInterval* action, float rate);
    bool initWithAction(ActionInterval* action, float rate);

    void setRate(float rate) { _rate = rate; }
    float getRate() const { return _rate; }

    EaseRateAction* clone() const override;
    EaseRateAction* reverse() const override;

protected:
    EaseRateAction() = default;

    float _rate = 0.0f;
};

class EaseElastic : public ActionEase {
public:
    bool initWithAction(ActionInterval* action, float period);

    float getPeriod() const { return _period; }
    void setPeriod(float period) { _period = period; }

protected:
    EaseElastic() = default;

    float _period = 0.0f;
};

// A one-dimensional cubic Bezier through p0..p3 (0 until set).
class EaseBezierAction : public ActionEase {
public:
    static EaseBezierAction* create(ActionInterval* action);

    virtual void setBezierParamer(float p0, float p1, float p2, float p3);

    void update(float time) override;
    EaseBezierAction* clone() const override;
    EaseBezierAction* reverse() const override;

protected:
    EaseBezierAction() = default;

    float _p0 = 0.0f;
    float _p1 = 0.0f;
    float _p2 = 0.0f;
    float _p3 = 0.0f;
};

// The fixed-curve classes: Name(inner) runs the inner action through one
// curve. The curve and the class reverse gives are listed in ActionEase.cpp.
#define KITE2D_DECLARE_EASE(Name)                                                                                      \
    class Name : public ActionEase {                                                                                   \
    public:                                                                                                            \
        static Name* create(ActionInterval* action);                                                                   \
        void update(float time) override;                                                                              \
        Name* clone() const override;                                                                                  \
        ActionEase* reverse() const override;                                                                          \
                                                                                                                       \
    protected:                                                                                                         \
        Name() = default;                                                                                              \
    }

KITE2D_DECLARE_EASE(EaseExponentialIn);
KITE2D_DECLARE_EASE(EaseExponentialOut);
KITE2D_DECLARE_EASE(EaseExponentialInOut);
KITE2D_DECLARE_EASE(EaseSineIn);
KITE2D_DECLARE_EASE(EaseSineOut);
KITE2D_DECLARE_EASE(EaseSineInOut);
KITE2D_DECLARE_EASE(EaseBounceIn);
KITE2D_DECLARE_EASE(EaseBounceOut);
KITE2D_DECLARE_EASE(EaseBounceInOut);
KITE2D_DECLARE_EASE(EaseBackIn);
KITE2D_DECLARE_EASE(EaseBackOut);
KITE2D_DECLARE_EASE(EaseBackInOut);
KITE2D_DECLARE_EASE(EaseQuadraticActionIn);
KITE2D_DECLARE_EASE(EaseQuadraticActionOut);
KITE2D_DECLARE_EASE(EaseQuadraticActionInOut);
KITE2D_DECLARE_EASE(EaseQuarticActionIn);
KITE2D_DECLARE_EASE(EaseQuarticActionOut);
KITE2D_DECLARE_EASE(EaseQuarticActionInOut);
KITE2D_DECLARE_EASE(EaseQuinticActionIn);
KITE2D_DECLARE_EASE(EaseQuinticActionOut);
KITE2D_DECLARE_EASE(EaseQuinticActionInOut);
KITE2D_DECLARE_EASE(EaseCircleActionIn);
KITE2D_DECLARE_EASE(EaseCircleActionOut);
KITE2D_DECLARE_EASE(EaseCircleActionInOut);
KITE2D_DECLARE_EASE(EaseCubicActionIn);
KITE2D_DECLARE_EASE(EaseCubicActionOut);
KITE2D_DECLARE_EASE(EaseCubicActionInOut);

#undef KITE2D_DECLARE_EASE

// easeIn / easeOut / easeInOut with the rate; reverse: the same class with
// 1 / rate.
#define KITE2D_DECLARE_RATE_EASE(Name)                                                                                 \
    class Name : public EaseRateAction {                                                                               \
    public:                                                                                                            \
        static Name* create(ActionInterval* action, float rate);                                                       \
        void update(float time) override;                                                                              \
        Name* clone() const override;                                                                                  \
        Name* reverse() const override;                                                                                \
                                                                                                                       \
    protected:                                                                                                         \
        Name() = default;                                                                                              \
    }

KITE2D_DECLARE_RATE_EASE(EaseIn);
KITE2D_DECLARE_RATE_EASE(EaseOut);
KITE2D_DECLARE_RATE_EASE(EaseInOut);

#undef KITE2D_DECLARE_RATE_EASE

// The elastic curves with the period (the caller always passes one);
// reverse: in and out swap, the period stays.
#define KITE2D_DECLARE_ELASTIC_EASE(Name)                                                                              \
    class Name : public EaseElastic {                                                                                  \
    public:                                                                                                            \
        static Name* create(ActionInterval* action, float period);                                                     \
        void update(float time) override;                                                                              \
        Name* clone() const override;                                                                                  \
        EaseElastic* reverse() const override;                                                                         \
                                                                                                                       \
    protected:                                                                                                         \
        Name() = default;                                                                                              \
    }

KITE2D_DECLARE_ELASTIC_EASE(EaseElasticIn);
KITE2D_DECLARE_ELASTIC_EASE(EaseElasticOut);
KITE2D_DECLARE_ELASTIC_EASE(EaseElasticInOut);

#undef KITE2D_DECLARE_ELASTIC_EASE

} // namespace kite2d
