/*
 * Reads rendered pixels back from GL, compares them with an expected colour and writes them out as
 * a picture. ReadPixels fills a PixelBlock, which CountDifferent and SavePNG then work on, and
 * ReadPixel is its one-pixel case. Both reads need a current GL context, while the comparing and
 * saving work on plain memory.
 */
#include "support/gl/GLPixels.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace vltest {

// The casts make the channels print as numbers; a bare uint8_t would go out as a character.
std::ostream& operator<<(std::ostream& out, const Rgba& c) {
    return out << '(' << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ')';
}

std::string ToString(const Rgba& c) {
    std::ostringstream s;
    s << c;
    return s.str();
}

bool Near(const Rgba& a, const Rgba& b, int tolerance) {
    return std::abs(int(a.r) - int(b.r)) <= tolerance && std::abs(int(a.g) - int(b.g)) <= tolerance &&
           std::abs(int(a.b) - int(b.b)) <= tolerance && std::abs(int(a.a) - int(b.a)) <= tolerance;
}

PixelBlock ReadPixels(int x, int y, int width, int height) {
    PixelBlock block;
    if (width <= 0 || height <= 0)
        return block;
    block.width = width;
    block.height = height;
    block.pixels.resize(static_cast<size_t>(width) * height);
    // Rows must arrive without padding to fit the vector. With an alignment of 8, a row of 3
    // pixels (12 bytes) would be padded to 16, so 1 is set for the read and the previous value is
    // put back.
    GLint oldAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &oldAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, block.pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, oldAlignment);
    return block;
}

Rgba ReadPixel(int x, int y) { return ReadPixels(x, y, 1, 1).pixels.at(0); }

size_t CountDifferent(const PixelBlock& block, const Rgba& expected, int tolerance) {
    size_t n = 0;
    for (const Rgba& p : block.pixels)
        n += Near(p, expected, tolerance) ? 0 : 1;
    return n;
}

bool SavePNG(const PixelBlock& block, const std::string& path, std::string* why) {
    auto fail = [&](const std::string& reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (block.width <= 0 || block.height <= 0)
        return fail("empty block");
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(block.width);
    image.height = static_cast<png_uint_32>(block.height);
    image.format = PNG_FORMAT_RGBA;
    // A negative row stride writes the bottom-up rows top row first.
    const png_int_32 stride = -static_cast<png_int_32>(block.width * 4);
    // The buffer argument stays the start of the vector even with a negative stride; a width of
    // 256 gives -1024.
    if (!png_image_write_to_file(&image, path.c_str(), 0, block.pixels.data(), stride, nullptr))
        return fail(std::string("libpng: ") + image.message);
    return true;
}

} // namespace vltest
