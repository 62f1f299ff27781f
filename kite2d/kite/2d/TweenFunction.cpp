/*
 * Turns linear progress, normally 0 to 1, into eased progress. The functions keep no state;
 * tweenTo picks one by its type number and is the only place where the optional parameter array
 * supplies an elastic period. Many in-out curves double the time and join two half-size curves at
 * 0.5. Back and elastic curves leave the 0 to 1 range on purpose, so callers must not assume a
 * bounded result.
 */
#include "kite/2d/TweenFunction.h"

#include <cmath>

// Every expression below is evaluated in float in the order written (powers
// as repeated products from the left): the results are checked bit for bit,
// so this file is built without fast-math and without contraction into fused
// multiply-adds (kite2d/cmake/2d.cmake).

namespace kite2d {
namespace tweenfunc {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
// The back curves' overshoot, its in-curve form (overshoot + 1), and the
// in-out forms (overshoot × 1.525, and that + 1).
constexpr float kBackOvershoot = 1.70158f;
constexpr float kBackIn = 2.70158f;
constexpr float kBackInOutOvershoot = 2.5949094f;
constexpr float kBackInOut = 3.5949094f;
// 2.75², and the bounce segment borders and centres (n / 2.75).
constexpr float kBounce = 7.5625f;
// Used by tweenTo when it gets no parameter array.
constexpr float kElasticDefaultPeriod = 0.3f;
// Replaces a period of 0 in elasticEaseInOut only; a call through tweenTo without parameters uses
// 0.3 there as well.
constexpr float kElasticInOutZeroPeriod = 0.45000002f; // 0.3 × 1.5 in float

} // namespace

float linear(float time) { return time; }

// ---- sine

float sineEaseIn(float time) { return 1.0f - cosf(time * kHalfPi); }

float sineEaseOut(float time) { return sinf(time * kHalfPi); }

// The cosine falls from 1 to -1, so the bracket runs from 0 to -2 and the factor turns that into 0
// to 1.
float sineEaseInOut(float time) { return -0.5f * (cosf(time * kPi) - 1.0f); }

// ---- quadratic

float quadEaseIn(float time) { return time * time; }

// Equals 1 - (1 - time)², for example 0.75 at 0.5, but rewriting it that way could change the last
// bits.
float quadEaseOut(float time) { return -(time * (time - 2.0f)); }

float quadEaseInOut(float time) {
    const float u = time * 2.0f;
    if (u < 1.0f)
        return 0.5f * u * u;
    // The second half restarts at v = 0, where the result is 0.5, and so joins the first. A time
    // of 0.75 gives v = 0.5 and 0.875.
    const float v = u - 1.0f;
    return -0.5f * (v * (v - 2.0f) - 1.0f);
}

// This and the next two are second names for the quad curves and give identical results.
float quadraticIn(float time) { return quadEaseIn(time); }

float quadraticOut(float time) { return quadEaseOut(time); }

float quadraticInOut(float time) { return quadEaseInOut(time); }

// ---- cubic

float cubicEaseIn(float time) { return time * time * time; }

float cubicEaseOut(float time) {
    // v runs from -1 to 0, so the cube climbs from -1 to 0 and adding 1 lifts it into range: 0.5
    // gives 0.875.
    const float v = time - 1.0f;
    return v * v * v + 1.0f;
}

float cubicEaseInOut(float time) {
    const float u = time * 2.0f;
    if (u < 1.0f)
        return 0.5f * (u * u * u);
    // Here v runs from -1 to 0, unlike in quadEaseInOut: 0.75 gives v = -0.5 and 0.9375.
    const float v = u - 2.0f;
    return 0.5f * (v * v * v + 2.0f);
}

// ---- quartic

float quartEaseIn(float time) { return time * time * time * time; }

float quartEaseOut(float time) {
    const float v = time - 1.0f;
    // An even power loses the sign of v, hence the negation where the cubic and quintic forms add
    // 1: 0.5 gives 0.9375.
    return -(v * v * v * v - 1.0f);
}

float quartEaseInOut(float time) {
    const float u = time * 2.0f;
    if (u < 1.0f)
        return 0.5f * (u * u * u * u);
    const float v = u - 2.0f;
    return -0.5f * (v * v * v * v - 2.0f);
}

// ---- quintic

float quintEaseIn(float time) { return time * time * time * time * time; }

float quintEaseOut(float time) {
    const float v = time - 1.0f;
    return v * v * v * v * v + 1.0f;
}

float quintEaseInOut(float time) {
    const float u = time * 2.0f;
    if (u < 1.0f)
        return 0.5f * (u * u * u * u * u);
    const float v = u - 2.0f;
    return 0.5f * (v * v * v * v * v + 2.0f);
}

// ---- exponential

float expoEaseIn(float time) { return time == 0.0f ? 0.0f : exp2f(10.0f * (time - 1.0f)) - 0.001f; }

// The formula alone would stop at 1 - 2^-10, about 0.999, so the end is returned exactly. The
// start needs no such case, as 1 - 1 is 0.
float expoEaseOut(float time) { return time == 1.0f ? 1.0f : 1.0f - exp2f(-10.0f * time); }

float expoEaseInOut(float time) {
    // Without this the ends would miss by 0.5 × 2^-10, about 0.0005.
    if (time == 0.0f || time == 1.0f)
        return time;
    const float v = time * 2.0f - 1.0f;
    if (time < 0.5f)
        return 0.5f * exp2f(10.0f * v);
    return 0.5f * (2.0f - exp2f(-10.0f * v));
}

// ---- circular

float circEaseIn(float time) { return -(std::sqrt(1.0f - time * time) - 1.0f); }

float circEaseOut(float time) {
    // Follows a quarter circle: 0.4 gives v = -0.6 and 0.8. A time below 0 makes the root's
    // argument negative and the result NaN.
    const float v = time - 1.0f;
    return std::sqrt(1.0f - v * v);
}

float circEaseInOut(float time) {
    const float u = time * 2.0f;
    if (u < 1.0f)
        return -0.5f * (std::sqrt(1.0f - u * u) - 1.0f);
    // The two arcs mirror each other: 0.3 gives 0.1 and 0.7 gives 0.9.
    const float v = u - 2.0f;
    return 0.5f * (std::sqrt(1.0f - v * v) + 1.0f);
}

// ---- elastic

float elasticEaseIn(float time, float period) {
    if (time == 0.0f || time == 1.0f)
        return time;
    // The quarter-period shift puts the sine at its peak when v is 0, so the swing grows into 1.
    // The period is a divisor and must not be 0.
    const float s = 0.25f * period;
    const float v = time - 1.0f;
    return exp2f(10.0f * v) * sinf((v - s) * -kPi * 2.0f / period);
}

float elasticEaseOut(float time, float period) {
    if (time == 0.0f || time == 1.0f)
        return time;
    const float s = 0.25f * period;
    // A decaying swing around 1: with period 0.3, a time of 0.15 hits the sine's peak and gives
    // about 1.354.
    return exp2f(-10.0f * time) * sinf((time - s) * kPi * 2.0f / period) + 1.0f;
}

float elasticEaseInOut(float time, float period) {
    if (time == 0.0f || time == 1.0f)
        return time;
    if (period == 0.0f)
        period = kElasticInOutZeroPeriod;
    const float s = 0.25f * period;
    // v runs from -1 to 1. At v = 0 the shifted sine is -1, so both branches meet at 0.5.
    const float v = time * 2.0f - 1.0f;
    if (v < 0.0f)
        return -0.5f * exp2f(10.0f * v) * sinf((v - s) * kPi * 2.0f / period);
    return 0.5f * exp2f(-10.0f * v) * sinf((v - s) * kPi * 2.0f / period) + 1.0f;
}

// ---- back

float backEaseIn(float time) { return time * time * (kBackIn * time - kBackOvershoot); }

float backEaseOut(float time) {
    const float v = time - 1.0f;
    // Passes 1 before settling: 0.5 gives about 1.088.
    return v * v * (kBackIn * v + kBackOvershoot) + 1.0f;
}

// Dips below 0 and then rises above 1 by the same amount, about -0.0997 at 0.25 and 1.0997 at
// 0.75.
float backEaseInOut(float time) {
    const float u = time * 2.0f;
    if (u < 1.0f)
        return 0.5f * (u * u) * (kBackInOut * u - kBackInOutOvershoot);
    const float v = u - 2.0f;
    return 0.5f * (v * v) * (kBackInOut * v + kBackInOutOvershoot) + 1.0f;
}

// ---- bounce

float bounceEaseOut(float time) {
    // Four parabolas of equal curvature that all reach 1 at their borders, so the curve has no
    // jumps. This first one is half an arc, rising from 0.
    if (time < 0.36363637f)
        return kBounce * (time * time);
    // Each later arc sags around its centre to the constant added: 0.75 here, then 0.9375 and
    // 0.984375.
    if (time < 0.72727275f) {
        const float v = time - 0.54545456f;
        return kBounce * (v * v) + 0.75f;
    }
    if (time < 0.90909094f) {
        const float v = time - 0.8181818f;
        return kBounce * (v * v) + 0.9375f;
    }
    const float v = time - 0.95454544f;
    return kBounce * (v * v) + 0.984375f;
}

// The same bounces run backwards and upside down, so they come at the start.
float bounceEaseIn(float time) { return 1.0f - bounceEaseOut(1.0f - time); }

float bounceEaseInOut(float time) {
    // The first half is the mirrored curve at half size: 0.25 gives about 0.117 and 0.75 about
    // 0.883.
    if (time < 0.5f)
        return 0.5f * (1.0f - bounceEaseOut(1.0f - time * 2.0f));
    return 0.5f * bounceEaseOut(time * 2.0f - 1.0f) + 0.5f;
}

// ---- power curves

float easeIn(float time, float rate) { return powf(time, rate); }

// The inverse of easeIn for the same rate, which must not be 0: rate 2 turns 0.25 into 0.5.
float easeOut(float time, float rate) { return powf(time, 1.0f / rate); }

float easeInOut(float time, float rate) {
    const float u = time * 2.0f;
    if (u < 1.0f)
        return 0.5f * powf(u, rate);
    // The first half turned about the midpoint: with rate 3, 0.25 gives 0.0625 and 0.75 gives
    // 0.9375.
    return 1.0f - 0.5f * powf(2.0f - u, rate);
}

// ---- Bezier

float bezieratFunction(float a, float b, float c, float d, float t) {
    // Weights a, b, c and d as a cubic Bezier curve, starting at a and ending at d; at 0.5 they
    // are 0.125, 0.375, 0.375 and 0.125.
    const float r = 1.0f - t;
    return powf(r, 3.0f) * a + 3.0f * t * (r * r) * b + 3.0f * (t * t) * r * c + powf(t, 3.0f) * d;
}

// The same curve with its four values taken from elements 1, 3, 5 and 7, so the array needs at
// least eight floats. Time serves directly as the curve parameter. With values 0, 0, 1 and 1, a
// time of 0.25 gives 0.15625. Without an array the result is linear.
float customEase(float time, float* easingParam) {
    if (easingParam == nullptr)
        return time;
    const float r = 1.0f - time;
    return r * r * r * easingParam[1] + 3.0f * time * (r * r) * easingParam[3] +
           3.0f * (time * time) * r * easingParam[5] + time * time * time * easingParam[7];
}

// ---- by number

float tweenTo(float time, TweenType type, float* easingParam) {
    // Read for every type, so an array that is passed needs at least one element even when the
    // chosen curve ignores it.
    const float period = easingParam != nullptr ? easingParam[0] : kElasticDefaultPeriod;
    switch (type) {
    case CUSTOM_EASE: return customEase(time, easingParam);
    case LINEAR: return linear(time);
    case SINE_EASE_IN: return sineEaseIn(time);
    case SINE_EASE_OUT: return sineEaseOut(time);
    case SINE_EASE_IN_OUT: return sineEaseInOut(time);
    case QUAD_EASE_IN: return quadEaseIn(time);
    case QUAD_EASE_OUT: return quadEaseOut(time);
    case QUAD_EASE_IN_OUT: return quadEaseInOut(time);
    case CUBIC_EASE_IN: return cubicEaseIn(time);
    case CUBIC_EASE_OUT: return cubicEaseOut(time);
    case CUBIC_EASE_IN_OUT: return cubicEaseInOut(time);
    case QUART_EASE_IN: return quartEaseIn(time);
    case QUART_EASE_OUT: return quartEaseOut(time);
    case QUART_EASE_IN_OUT: return quartEaseInOut(time);
    case QUINT_EASE_IN: return quintEaseIn(time);
    case QUINT_EASE_OUT: return quintEaseOut(time);
    case QUINT_EASE_IN_OUT: return quintEaseInOut(time);
    case EXPO_EASE_IN: return expoEaseIn(time);
    case EXPO_EASE_OUT: return expoEaseOut(time);
    case EXPO_EASE_IN_OUT: return expoEaseInOut(time);
    case CIRC_EASE_IN: return circEaseIn(time);
    case CIRC_EASE_OUT: return circEaseOut(time);
    case CIRC_EASE_IN_OUT: return circEaseInOut(time);
    case ELASTIC_EASE_IN: return elasticEaseIn(time, period);
    case ELASTIC_EASE_OUT: return elasticEaseOut(time, period);
    case ELASTIC_EASE_IN_OUT: return elasticEaseInOut(time, period);
    case BACK_EASE_IN: return backEaseIn(time);
    case BACK_EASE_OUT: return backEaseOut(time);
    case BACK_EASE_IN_OUT: return backEaseInOut(time);
    case BOUNCE_EASE_IN: return bounceEaseIn(time);
    case BOUNCE_EASE_OUT: return bounceEaseOut(time);
    case BOUNCE_EASE_IN_OUT: return bounceEaseInOut(time);
    }
    // Reached only by a number that matches no case above.
    return sineEaseInOut(time);
}

} // namespace tweenfunc
} // namespace kite2d
