#include "osa/OSARollingDiff.h"

int32_t RollingDiff(uint16_t a, uint16_t b) {
    int32_t d = static_cast<int32_t>(b) - static_cast<int32_t>(a);
    if (d >= 32768)
        return d - 65536;
    if (d <= -32768)
        return d + 65536;
    return d;
}

int32_t RollingDiff(uint32_t a, uint32_t b) {
    // Unsigned subtraction wraps by definition; the conversion to signed is
    // modular since C++20 and in every compiler we build with.
    return static_cast<int32_t>(b - a);
}
