#pragma once
// The engine's own desktop window for the scene, layer and sprite GL tests:
// one GLViewImpl of 1280 x 720 points on the process's private Xvfb (a 2.1
// compatibility context on Mesa), made on first use and kept for the whole
// binary, with the Director on its built-in services (the real renderer,
// program caches and texture cache) in a 2D projection. Each test runs a
// CaptureScene through the Director's real frame: the scene reads the back
// buffer in its bufferSwapReady hook, just before the Director swaps, as the
// application's main scene could.
//
// Pixels are in window coordinates: (0, 0) is the bottom-left pixel; one
// point is one pixel (content scale factor 1).
//
// Test thread only (the kite thread and GLFW's thread).

#include "kite/2d/Scene.h"
#include "kite/base/Director.h"

#include "support/gl/GLPixels.h"

#include <gtest/gtest.h>

#include <string>

namespace kite2d {
class GLViewImpl;
class Texture2D;
} // namespace kite2d

namespace windowscene {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// The shared view, or null (with the reason in `why`) when no window can be
// had.
kite2d::GLViewImpl* SharedView(std::string* why);

// A scene that keeps the last picture the Director was about to show.
class CaptureScene : public kite2d::Scene {
public:
    void bufferSwapReady() override;

    vltest::PixelBlock picture;
    int swaps = 0;
};

class WindowSceneTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // One Director frame; true when it was drawn (the scene captured it).
    bool frame();
    // A new RGBA8888 texture of w x h pixels from `rgba` (w * h * 4 bytes);
    // autoreleased, null when the upload fails.
    static kite2d::Texture2D* texture(int w, int h, const std::vector<uint8_t>& rgba);
    // A w x h texture of one colour.
    static kite2d::Texture2D* solid(int w, int h, vltest::Rgba colour);
    // The captured picture as a PNG under $VL_SAVE_PICTURES (when set).
    void save(const std::string& name) const;

    kite2d::Director* director = nullptr;
    CaptureScene* scene = nullptr;
};

// Counts the pixels of the block's rectangle [x0, x1] x [y0, y1] farther
// than `tolerance` from `colour`; the first such pixel goes to `first`.
int CountOff(const vltest::PixelBlock& block, int x0, int y0, int x1, int y1, vltest::Rgba colour, int tolerance,
             vltest::Rgba* first);

} // namespace windowscene
