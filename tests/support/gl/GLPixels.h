#pragma once
// Reading back what GL drew, for pixel assertions and for looking at
// (SavePNG writes a picture the file viewer shows).
//
// Coordinates are GL window coordinates: (0, 0) is the bottom-left pixel of
// the current draw framebuffer. Reads use GL_RGBA / GL_UNSIGNED_BYTE with a
// pack alignment of 1, from the current read buffer (the back buffer of the
// test window, or the colour attachment of a bound framebuffer object).
// Thread that owns the context.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace vltest {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Rgba& o) const { return !(*this == o); }
};

// "(r, g, b, a)", so a failed EXPECT_EQ shows both values.
std::ostream& operator<<(std::ostream& out, const Rgba& c);
std::string ToString(const Rgba& c);

// Whether every channel of a and b differs by at most `tolerance`.
bool Near(const Rgba& a, const Rgba& b, int tolerance);

// A block of read-back pixels, rows bottom-up as GL returns them.
struct PixelBlock {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;
    // (x, y) inside the block, y counted from its bottom row.
    Rgba at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// One pixel at (x, y).
Rgba ReadPixel(int x, int y);
// A w x h block whose bottom-left pixel is (x, y).
PixelBlock ReadPixels(int x, int y, int width, int height);

// How many pixels of the block are farther than `tolerance` from `expected`
// in some channel.
size_t CountDifferent(const PixelBlock& block, const Rgba& expected, int tolerance);

// Writes the block as an 8-bit RGBA PNG with the top row first (as it looks
// on screen). False, with the reason in `why`, when the file cannot be written.
bool SavePNG(const PixelBlock& block, const std::string& path, std::string* why = nullptr);

} // namespace vltest
