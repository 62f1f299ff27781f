#!/usr/bin/python3
"""Reference table of the easing curves in float32, for the tween tests.

Every curve is evaluated with numpy float32 arithmetic, one rounding per
operation, in the order the curves are defined in. The single-precision
maths functions the curves are defined with (cosf, sinf, exp2f, powf) are the
C library's, called through ctypes: numpy's own float32 sine and cosine are
vectorised approximations that differ from them in the last bit. The square
root is numpy's (correctly rounded, as sqrtf).

Prints one line per value: the curve's name, its four parameters, the time
and the value, each float as 8 hex digits of its bits.
"""
import ctypes
import sys

import numpy as np

F = np.float32
libm = ctypes.CDLL("libm.so.6")


def _unary(name):
    fn = getattr(libm, name)
    fn.restype = ctypes.c_float
    fn.argtypes = [ctypes.c_float]
    return np.vectorize(lambda x: F(fn(float(x))), otypes=[np.float32])


_powf = libm.powf
_powf.restype = ctypes.c_float
_powf.argtypes = [ctypes.c_float, ctypes.c_float]
cosf = _unary("cosf")
sinf = _unary("sinf")
exp2f = _unary("exp2f")
powf = np.vectorize(lambda x, y: F(_powf(float(x), float(y))), otypes=[np.float32])
sqrtf = np.sqrt

PI = F("3.1415927")
HALF_PI = F("1.5707964")
ONE, TWO, HALF = F(1), F(2), F(0.5)


def where(cond, a, b):
    return np.where(cond, a, b).astype(np.float32)


def linear(t): return t
def sine_in(t): return ONE - cosf(t * HALF_PI)
def sine_out(t): return sinf(t * HALF_PI)
def sine_in_out(t): return F(-0.5) * (cosf(t * PI) - ONE)
def quad_in(t): return t * t
def quad_out(t): return -(t * (t - TWO))


def quad_in_out(t):
    u = t * TWO
    v = u - ONE
    return where(u < ONE, HALF * u * u, F(-0.5) * (v * (v - TWO) - ONE))


def cubic_in(t): return t * t * t


def cubic_out(t):
    v = t - ONE
    return v * v * v + ONE


def cubic_in_out(t):
    u = t * TWO
    v = u - TWO
    return where(u < ONE, HALF * (u * u * u), HALF * (v * v * v + TWO))


def quart_in(t): return t * t * t * t


def quart_out(t):
    v = t - ONE
    return -(v * v * v * v - ONE)


def quart_in_out(t):
    u = t * TWO
    v = u - TWO
    return where(u < ONE, HALF * (u * u * u * u), F(-0.5) * (v * v * v * v - TWO))


def quint_in(t): return t * t * t * t * t


def quint_out(t):
    v = t - ONE
    return v * v * v * v * v + ONE


def quint_in_out(t):
    u = t * TWO
    v = u - TWO
    return where(u < ONE, HALF * (u * u * u * u * u), HALF * (v * v * v * v * v + TWO))


def expo_in(t): return where(t == 0, F(0), exp2f(F(10) * (t - ONE)) - F("0.001"))
def expo_out(t): return where(t == 1, ONE, ONE - exp2f(F(-10) * t))


def expo_in_out(t):
    v = t * TWO - ONE
    f = where(t < HALF, HALF * exp2f(F(10) * v), HALF * (TWO - exp2f(F(-10) * v)))
    return where((t == 0) | (t == 1), t, f)


def circ_in(t): return -(sqrtf(ONE - t * t) - ONE)


def circ_out(t):
    v = t - ONE
    return sqrtf(ONE - v * v)


def circ_in_out(t):
    u = t * TWO
    v = u - TWO
    return where(u < ONE, F(-0.5) * (sqrtf(ONE - u * u) - ONE), HALF * (sqrtf(ONE - v * v) + ONE))


def elastic_in(t, p):
    s = F(0.25) * p
    v = t - ONE
    f = exp2f(F(10) * v) * sinf((v - s) * -PI * TWO / p)
    return where((t == 0) | (t == 1), t, f)


def elastic_out(t, p):
    s = F(0.25) * p
    f = exp2f(F(-10) * t) * sinf((t - s) * PI * TWO / p) + ONE
    return where((t == 0) | (t == 1), t, f)


def elastic_in_out(t, p):
    if p == 0:
        p = F("0.45000002")
    s = F(0.25) * p
    v = t * TWO - ONE
    low = F(-0.5) * exp2f(F(10) * v) * sinf((v - s) * PI * TWO / p)
    high = HALF * exp2f(F(-10) * v) * sinf((v - s) * PI * TWO / p) + ONE
    return where((t == 0) | (t == 1), t, where(v < 0, low, high))


BACK_S, BACK_IN = F("1.70158"), F("2.70158")
BACK_IO_S, BACK_IO = F("2.5949094"), F("3.5949094")


def back_in(t): return t * t * (BACK_IN * t - BACK_S)


def back_out(t):
    v = t - ONE
    return v * v * (BACK_IN * v + BACK_S) + ONE


def back_in_out(t):
    u = t * TWO
    v = u - TWO
    return where(u < ONE, HALF * (u * u) * (BACK_IO * u - BACK_IO_S), HALF * (v * v) * (BACK_IO * v + BACK_IO_S) + ONE)


BOUNCE = F("7.5625")


def bounce_out(t):
    v2 = t - F("0.54545456")
    v3 = t - F("0.8181818")
    v4 = t - F("0.95454544")
    return where(t < F("0.36363637"), BOUNCE * (t * t),
                 where(t < F("0.72727275"), BOUNCE * (v2 * v2) + F("0.75"),
                       where(t < F("0.90909094"), BOUNCE * (v3 * v3) + F("0.9375"), BOUNCE * (v4 * v4) + F("0.984375"))))


def bounce_in(t): return ONE - bounce_out(ONE - t)


def bounce_in_out(t):
    return where(t < HALF, HALF * (ONE - bounce_out(ONE - t * TWO)), HALF * bounce_out(t * TWO - ONE) + HALF)


def ease_in(t, rate): return powf(t, rate)
def ease_out(t, rate): return powf(t, ONE / rate)


def ease_in_out(t, rate):
    u = t * TWO
    return where(u < ONE, HALF * powf(u, rate), ONE - HALF * powf(TWO - u, rate))


def bezierat(t, a, b, c, d):
    r = ONE - t
    return powf(r, F(3)) * a + F(3) * t * (r * r) * b + F(3) * (t * t) * r * c + powf(t, F(3)) * d


def custom(t, y0, y1, y2, y3):
    r = ONE - t
    return r * r * r * y0 + F(3) * t * (r * r) * y1 + F(3) * (t * t) * r * y2 + t * t * t * y3


FIXED = {
    "linear": linear, "sineEaseIn": sine_in, "sineEaseOut": sine_out, "sineEaseInOut": sine_in_out,
    "quadEaseIn": quad_in, "quadEaseOut": quad_out, "quadEaseInOut": quad_in_out,
    "cubicEaseIn": cubic_in, "cubicEaseOut": cubic_out, "cubicEaseInOut": cubic_in_out,
    "quartEaseIn": quart_in, "quartEaseOut": quart_out, "quartEaseInOut": quart_in_out,
    "quintEaseIn": quint_in, "quintEaseOut": quint_out, "quintEaseInOut": quint_in_out,
    "expoEaseIn": expo_in, "expoEaseOut": expo_out, "expoEaseInOut": expo_in_out,
    "circEaseIn": circ_in, "circEaseOut": circ_out, "circEaseInOut": circ_in_out,
    "backEaseIn": back_in, "backEaseOut": back_out, "backEaseInOut": back_in_out,
    "bounceEaseIn": bounce_in, "bounceEaseOut": bounce_out, "bounceEaseInOut": bounce_in_out,
}


def times():
    grid = np.arange(-128, 1153, dtype=np.float64) / 1024.0  # -0.125 .. 1.125 in 1/1024 steps
    borders = [0.0, 1.0, 0.5, 0.25, 0.75, 0.36363637, 0.72727275, 0.90909094, 0.54545456, 0.8181818,
               0.95454544, 1e-7, 0.99999994]
    t = np.concatenate([grid.astype(np.float32), np.array(borders, dtype=np.float32)])
    # Each border's neighbours on both sides.
    b = np.array(borders, dtype=np.float32)
    t = np.concatenate([t, np.nextafter(b, F(-1)), np.nextafter(b, F(2))])
    rng = np.random.default_rng(20240611)
    t = np.concatenate([t, rng.random(1500, dtype=np.float32),
                        np.array([np.nan, np.inf, -np.inf, -0.0], dtype=np.float32)])
    return t.astype(np.float32)


def hexbits(values):
    return ["%08x" % v for v in np.asarray(values, dtype=np.float32).view(np.uint32)]


def emit(out, name, params, t, values):
    p = hexbits(np.array(list(params) + [0] * (4 - len(params)), dtype=np.float32))
    prefix = "%s %s %s %s %s " % (name, p[0], p[1], p[2], p[3])
    for tb, vb in zip(hexbits(t), hexbits(values)):
        out.append(prefix + tb + " " + vb)


def main():
    np.seterr(all="ignore")
    t = times()
    out = []
    for name, curve in FIXED.items():
        emit(out, name, [], t, curve(t))
    for p in (F("0.3"), F("0.45"), F(1), F("0.1")):
        emit(out, "elasticEaseIn", [p], t, elastic_in(t, p))
        emit(out, "elasticEaseOut", [p], t, elastic_out(t, p))
    for p in (F("0.3"), F("0.45"), F(1), F(0)):
        emit(out, "elasticEaseInOut", [p], t, elastic_in_out(t, p))
    for rate in (F(2), F("0.5"), F("3.7")):
        emit(out, "easeIn", [rate], t, ease_in(t, rate))
        emit(out, "easeOut", [rate], t, ease_out(t, rate))
        emit(out, "easeInOut", [rate], t, ease_in_out(t, rate))
    for abcd in ((F(0), F("0.9"), F("0.2"), F(1)), (F(1), F(-2), F(3), F("0.25"))):
        emit(out, "bezieratFunction", abcd, t, bezierat(t, *abcd))
        emit(out, "customEase", abcd, t, custom(t, *abcd))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
