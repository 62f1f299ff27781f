// The engine's colour types: Color3B and Color4B with 0..255 bytes per
// channel, Color4F with floats nominally in 0..1. Plain values, copied freely.
//
// Float to byte conversion clamps each channel to [0, 1] before scaling by
// 255 and truncating, so 1.5 gives 255 and -0.2 gives 0 (NaN gives 0). Byte to
// float divides by 255 in single precision. A byte colour and a float colour
// compare in floats when the Color3B is on the left, or the Color4F is on the
// left against a Color4B, and in bytes otherwise, so the two directions can
// disagree: Color4F::ORANGE == Color3B::ORANGE, but not the other way round.
#pragma once

namespace kite2d {

struct Color4B;
struct Color4F;

struct Color3B {
    constexpr Color3B() : r(0), g(0), b(0) {}
    constexpr Color3B(unsigned char red, unsigned char green, unsigned char blue) : r(red), g(green), b(blue) {}
    // Alpha dropped.
    explicit Color3B(const Color4B& color);
    explicit Color3B(const Color4F& color);

    bool operator==(const Color3B& right) const;
    // Equal when the alpha is 255.
    bool operator==(const Color4B& right) const;
    // Equal when the alpha is exactly 1 and each channel equals byte / 255.
    bool operator==(const Color4F& right) const;
    bool operator!=(const Color3B& right) const { return !(*this == right); }
    bool operator!=(const Color4B& right) const { return !(*this == right); }
    bool operator!=(const Color4F& right) const { return !(*this == right); }

    unsigned char r;
    unsigned char g;
    unsigned char b;

    static const Color3B WHITE;
    static const Color3B YELLOW;
    static const Color3B BLUE;
    static const Color3B GREEN;
    static const Color3B RED;
    static const Color3B MAGENTA;
    static const Color3B BLACK;
    static const Color3B ORANGE;
    static const Color3B GRAY;
};

struct Color4B {
    constexpr Color4B() : r(0), g(0), b(0), a(0) {}
    constexpr Color4B(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha)
        : r(red), g(green), b(blue), a(alpha) {}
    constexpr Color4B(const Color3B& color, unsigned char alpha) : r(color.r), g(color.g), b(color.b), a(alpha) {}
    explicit Color4B(const Color4F& color);

    bool operator==(const Color4B& right) const;
    // Equal when the left alpha is 255.
    bool operator==(const Color3B& right) const;
    // Compared in bytes: each channel against the float converted to a byte.
    bool operator==(const Color4F& right) const;
    bool operator!=(const Color4B& right) const { return !(*this == right); }
    bool operator!=(const Color3B& right) const { return !(*this == right); }
    bool operator!=(const Color4F& right) const { return !(*this == right); }

    unsigned char r;
    unsigned char g;
    unsigned char b;
    unsigned char a;

    static const Color4B WHITE;
    static const Color4B YELLOW;
    static const Color4B BLUE;
    static const Color4B GREEN;
    static const Color4B RED;
    static const Color4B MAGENTA;
    static const Color4B BLACK;
    static const Color4B ORANGE;
    static const Color4B GRAY;
};

struct Color4F {
    constexpr Color4F() : r(0.0f), g(0.0f), b(0.0f), a(0.0f) {}
    constexpr Color4F(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}
    Color4F(const Color3B& color, float alpha);
    explicit Color4F(const Color4B& color);

    // Exact float equality; a NaN channel is never equal.
    bool operator==(const Color4F& right) const;
    // Compared in bytes, when the left alpha is exactly 1.
    bool operator==(const Color3B& right) const;
    // Compared in floats: each channel against byte / 255.
    bool operator==(const Color4B& right) const;
    bool operator!=(const Color4F& right) const { return !(*this == right); }
    bool operator!=(const Color3B& right) const { return !(*this == right); }
    bool operator!=(const Color4B& right) const { return !(*this == right); }

    float r;
    float g;
    float b;
    float a;

    static const Color4F WHITE;
    static const Color4F YELLOW;
    static const Color4F BLUE;
    static const Color4F GREEN;
    static const Color4F RED;
    static const Color4F MAGENTA;
    static const Color4F BLACK;
    static const Color4F ORANGE;
    static const Color4F GRAY;
};

} // namespace kite2d
