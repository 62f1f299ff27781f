#pragma once
// kite2d::tweenfunc: easing curves. Each maps a normalised time t (0 at the
// start of an animation, 1 at its end) to an eased progress. The ease actions
// feed their inner action with these values; tweenTo picks a curve by number
// for callers that store the curve as data.
//
// The arithmetic is single-precision float throughout, with the C library's
// cosf, sinf, exp2f and powf and a float square root; every result is the
// float the formula gives in the order written in TweenFunction.cpp (the
// library must be built without fast-math). Most curves give 0 at t = 0 and 1
// at t = 1; the back and elastic curves overshoot, expoEaseIn ends at 0.999.
// A NaN time takes the formula branch of every test.
//
// Pure functions: no state, any thread.

namespace kite2d {
namespace tweenfunc {

enum TweenType : int {
    CUSTOM_EASE = -1,
    LINEAR,
    SINE_EASE_IN,
    SINE_EASE_OUT,
    SINE_EASE_IN_OUT,
    QUAD_EASE_IN,
    QUAD_EASE_OUT,
    QUAD_EASE_IN_OUT,
    CUBIC_EASE_IN,
    CUBIC_EASE_OUT,
    CUBIC_EASE_IN_OUT,
    QUART_EASE_IN,
    QUART_EASE_OUT,
    QUART_EASE_IN_OUT,
    QUINT_EASE_IN,
    QUINT_EASE_OUT,
    QUINT_EASE_IN_OUT,
    EXPO_EASE_IN,
    EXPO_EASE_OUT,
    EXPO_EASE_IN_OUT,
    CIRC_EASE_IN,
    CIRC_EASE_OUT,
    CIRC_EASE_IN_OUT,
    ELASTIC_EASE_IN,
    ELASTIC_EASE_OUT,
    ELASTIC_EASE_IN_OUT,
    BACK_EASE_IN,
    BACK_EASE_OUT,
    BACK_EASE_IN_OUT,
    BOUNCE_EASE_IN,
    BOUNCE_EASE_OUT,
    BOUNCE_EASE_IN_OUT
};

// The curve `type` selects. `easingParam` may be null: for CUSTOM_EASE it is
// the eight floats of four control points (only the y values are read); for
// the elastic curves its first float is the period (0.3 without the array).
// A type outside CUSTOM_EASE..BOUNCE_EASE_IN_OUT gives sineEaseInOut.
float tweenTo(float time, TweenType type, float* easingParam);

float linear(float time);

float sineEaseIn(float time);
float sineEaseOut(float time);
float sineEaseInOut(float time);

float quadEaseIn(float time);
float quadEaseOut(float time);
float quadEaseInOut(float time);

float cubicEaseIn(float time);
float cubicEaseOut(float time);
float cubicEaseInOut(float time);

float quartEaseIn(float time);
float quartEaseOut(float time);
float quartEaseInOut(float time);

float quintEaseIn(float time);
float quintEaseOut(float time);
float quintEaseInOut(float time);

float expoEaseIn(float time);
float expoEaseOut(float time);
float expoEaseInOut(float time);

float circEaseIn(float time);
float circEaseOut(float time);
float circEaseInOut(float time);

// `period` must not be 0 for the in and out curves (it divides);
// elasticEaseInOut takes 0 as 0.45.
float elasticEaseIn(float time, float period);
float elasticEaseOut(float time, float period);
float elasticEaseInOut(float time, float period);

float backEaseIn(float time);
float backEaseOut(float time);
float backEaseInOut(float time);

float bounceEaseIn(float time);
float bounceEaseOut(float time);
float bounceEaseInOut(float time);

// Power curves with a free exponent.
float easeIn(float time, float rate);
float easeOut(float time, float rate);
float easeInOut(float time, float rate);

// A one-dimensional cubic Bezier through a, b, c, d.
float bezieratFunction(float a, float b, float c, float d, float t);

// The same as quadEaseIn, quadEaseOut, quadEaseInOut.
float quadraticIn(float time);
float quadraticOut(float time);
float quadraticInOut(float time);

// A cubic Bezier over the y values (indexes 1, 3, 5, 7) of the eight floats
// of four control points; t itself for a null array.
float customEase(float time, float* easingParam);

} // namespace tweenfunc
} // namespace kite2d
