#pragma once
// What the drawing tests on Mesa share: the Director (built-in services,
// the real Renderer) with a view the size of the test window, its 2D
// projection (one unit a pixel, origin bottom left) and a drawn frame; the
// reference pictures python3-cairo draws of the same shapes; and the
// comparison of a read-back with such a picture.

#include "kite/platform/GL.h"

#include "../renderer/RendererTestEnvironment.h"
#include "support/gl/GLPixels.h"

#include <string>
#include <vector>

namespace kite2d {
class Director;
class Renderer;
} // namespace kite2d

namespace drawtest {

class DrawGLTest : public kitetest::RendererTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Draws what was queued and reads the whole window back.
    vltest::PixelBlock renderAndRead();
    // Clears the window to opaque black.
    void clearWindow();

    int width() const;
    int height() const;

    kite2d::Director* director = nullptr;
    kite2d::Renderer* renderer = nullptr;
};

// Draws the reference of `shapesJson` (see draw_reference.py) into `pngPath`.
bool DrawReference(const std::string& shapesJson, const std::string& pngPath, std::string* why);

// How a read-back compares with a reference picture, red, green and blue
// only. Antialiased edges are partly covered in the reference but whole
// pixels on GL, so a pixel passes when the reference has its colour (within
// the tolerance) at it or at one of its eight neighbours; wrongly placed or
// missing shapes fail there. The channel sums show whether the shapes have
// the right area overall.
struct Comparison {
    std::string error; // set when the reference could not be read
    size_t misplaced = 0; // pixels that fail the neighbourhood test
    std::string firstMisplaced; // "(x, y) actual ... reference ..."
    // The same test the other way round: reference pixels whose colour ours
    // has neither at them nor next to them (shapes we left out). Only
    // meaningful against a reference drawn without antialiasing.
    size_t missing = 0;
    std::string firstMissing;
    double sumRatio[3] = {0, 0, 0}; // ours / reference, per channel
};
Comparison CompareWithReference(const vltest::PixelBlock& ours, const std::string& referencePng, int tolerance);

// The calls one a line, each ending in a newline.
std::string Lines(const std::vector<std::string>& calls);

// Writes the block as <name>.png into $VL_SAVE_PICTURES when that is set
// (for looking at), and into `dir` when it is not empty.
void SavePicture(const vltest::PixelBlock& block, const std::string& name, const std::string& dir = "");

} // namespace drawtest
