#pragma once
// Helpers of the texture, framebuffer and program-state tests: reading a
// texture back from GL, drawing it 1:1 into an offscreen framebuffer, and
// making pictures with the reference tools.

#include "kite/platform/GL.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kite2d {
class Texture2D;
}

namespace texturetest {

using Bytes = std::vector<uint8_t>;

// Debian's python with Pillow and numpy, and ImageMagick.
constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kConvert = "/usr/bin/convert";

// Deterministic pseudo-random bytes.
Bytes RandomBytes(size_t count, uint32_t seed);

Bytes ReadFile(const std::string& path);
void WriteFile(const std::string& path, const Bytes& bytes);

// Runs a shell command; on failure the test fails with its output.
bool RunTool(const std::string& command);

// Writes an 8-bit PNG with Pillow from raw pixels (mode "RGBA", "RGB", "L", "LA").
bool WritePng(const std::string& path, const std::string& mode, int width, int height, const Bytes& pixels);

// A KTX file of one level of ATC RGB blocks (8 bytes a 4 x 4 block, zeros),
// width x height pixels: a picture a GPU with ATC takes as it is, and for
// which a texture has no GL format.
Bytes MakeAtcKtx(uint32_t width, uint32_t height);

// Level 0 of the texture as GL gives it back in `format`/`type`, rows packed
// (pack alignment 1); `bytesPerPixel` of the requested layout.
Bytes TexImage(const kite2d::Texture2D& texture, GLenum format, GLenum type, int bytesPerPixel);

// glReadPixels of the bound framebuffer as RGBA bytes, rows bottom-up.
Bytes ReadRgba(int x, int y, int width, int height);

// Sets the Director's projection to pixels of a width x height target
// (origin bottom-left), the model-view to identity, the GL viewport to the
// target and blending off, so a texture drawn at (0, 0) lands pixel for pixel.
void SetPixelProjection(int width, int height);

} // namespace texturetest
