/*
 * Sets up a Director and Renderer that drawing tests can use on the test window, and judges what
 * they drew against a reference picture. SetUp runs one frame, then clears the statistics, GL
 * state, window and errors that frame left, so a test measures only its own draws. A test reads
 * its pixels back, has DrawReference run a Python script that paints the same shapes into a PNG,
 * and passes both to CompareWithReference. The view is created once per process and shared by
 * later tests, while the rest of the set-up is repeated for each.
 */
#include "DrawTestSupport.h"

#include "kite/2d/Camera.h"
#include "kite/base/AutoreleasePool.h"
#include "kite/base/Director.h"
#include "kite/base/DirectorServices.h"
#include "kite/platform/Image.h"
#include "kite/renderer/Renderer.h"
#include "kite/renderer/Viewport.h"

#include "support/common/RunCommand.h"
#include "support/gl/GLTestContext.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace drawtest {

namespace {

// The window as the Director sees it: the GL viewport follows the
// Director's, and the cameras' default viewport is the whole window, as the
// engine's GL view sets them.
class WindowView : public kite2d::DirectorView {
public:
    WindowView(float width, float height) : _size(width, height) {}
    // With these empty bodies a frame run by the Director neither swaps the buffers nor draws a
    // scene through this view.
    void pollEvents() override {}
    void swapBuffers() override {}
    void end() override {}
    void renderScene(kite2d::Scene*, kite2d::Renderer*) override {}
    kite2d::Size getDesignResolutionSize() const override { return _size; }
    kite2d::Size getVisibleSize() const override { return _size; }
    kite2d::Vec2 getVisibleOrigin() const override { return kite2d::Vec2::ZERO; }
    // Both calls get the same rectangle. If only one were changed, GL and the cameras would
    // disagree about where the picture goes. GL takes whole pixels, so a fraction is cut off
    // there.
    void setViewPortInPoints(float x, float y, float w, float h) override {
        glViewport(static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(w), static_cast<GLsizei>(h));
        kite2d::Camera::setDefaultViewport(kite2d::experimental::Viewport(x, y, w, h));
    }

private:
    kite2d::Size _size;
};

} // namespace

void DrawGLTest::SetUp() {
    kitetest::RendererTest::SetUp();
    if (HasFatalFailure())
        return;
    director = kite2d::Director::getInstance();
    // Once per process: the Director keeps the view.
    static bool viewSet = false;
    if (!viewSet) {
        // The size is read for the first test only, so the window has to keep it for the whole
        // process.
        auto* view = new WindowView(static_cast<float>(width()), static_cast<float>(height()));
        director->setOpenGLView(view);
        // Gives up the reference that came with new, leaving the Director as the owner.
        view->release();
        viewSet = true;
    }
    director->setContentScaleFactor(1.0f);
    // One frame, so the next visits are those of a drawn frame.
    director->setFramesToDraw(-1);
    director->mainLoop();
    ASSERT_TRUE(director->isDrawingFrame());
    renderer = director->getRenderer();
    ASSERT_NE(renderer, nullptr);
    // Must follow mainLoop(): commands and counts left by that frame would otherwise be added to
    // the batches and vertices a test checks.
    renderer->clean();
    renderer->clearDrawStats();
    // The reset of the state cache also resets the matrix stacks: the
    // projection comes after it.
    kitetest::ResetGLState();
    director->setProjection(kite2d::Director::Projection::_2D);
    // The engine's 2D defaults: blending is the node's, no depth test.
    glDisable(GL_DEPTH_TEST);
    clearWindow();
    // Throws away errors from the set-up, so that the check in TearDown reports only those of the
    // test.
    vltest::TakeGLErrors();
}

void DrawGLTest::TearDown() {
    // TearDown also runs after a SetUp that failed early, and then renderer is still null.
    if (renderer)
        renderer->clean();
    EXPECT_EQ(vltest::TakeGLErrors(), "");
    kitetest::RendererTest::TearDown();
}

void DrawGLTest::clearWindow() {
    // Framebuffer 0 is the window, whatever target was bound before. The binding and the full
    // viewport stay in place for the draws that follow.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width(), height());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

vltest::PixelBlock DrawGLTest::renderAndRead() {
    renderer->render();
    glFinish();
    return vltest::ReadPixels(0, 0, width(), height());
}

int DrawGLTest::width() const { return vltest::GLTestWidth(); }
int DrawGLTest::height() const { return vltest::GLTestHeight(); }

// Leaves the JSON next to the picture, as "reference.png.json" for "reference.png". On failure it
// returns false with the reason in `why`, which is not touched on success and must not be null.
bool DrawReference(const std::string& shapesJson, const std::string& pngPath, std::string* why) {
    const std::string jsonPath = pngPath + ".json";
    FILE* file = std::fopen(jsonPath.c_str(), "wb");
    if (file == nullptr) {
        *why = "cannot write " + jsonPath;
        return false;
    }
    std::fwrite(shapesJson.data(), 1, shapesJson.size(), file);
    std::fclose(file);
    std::string output;
    // The 2>&1 puts the script's error messages into `output`, so a Python failure can be read in
    // the test's message.
    const std::string command =
        std::string(vltest::kSystemPython) + " " + VL_DRAW_REFERENCE_PY + " '" + jsonPath + "' '" + pngPath + "' 2>&1";
    if (!vltest::RunCommand(command, &output)) {
        *why = command + ": " + output;
        return false;
    }
    return true;
}

Comparison CompareWithReference(const vltest::PixelBlock& ours, const std::string& referencePng, int tolerance) {
    Comparison result;
    auto* image = new kite2d::Image();
    // The length check demands 4 bytes a pixel. A picture of the right size but with 3 bytes a
    // pixel would make refAt read the wrong pixels and run past the end.
    if (!image->initWithImageFile(referencePng) || image->getWidth() != ours.width ||
        image->getHeight() != ours.height || image->getDataLen() != ours.width * ours.height * 4) {
        result.error = "the reference " + referencePng + " does not read as a " + std::to_string(ours.width) + " x " +
                       std::to_string(ours.height) + " RGBA picture";
        image->release();
        return result;
    }
    const unsigned char* ref = image->getData();
    // The reference's rows run top down, GL's bottom up.
    auto refAt = [&](int x, int y) {
        // In a picture 5 wide and 4 high, our (2, 0) is in the reference's last row: ((4 - 1 - 0)
        // * 5 + 2) * 4 = byte 68.
        const unsigned char* p = ref + (static_cast<size_t>(ours.height - 1 - y) * ours.width + x) * 4;
        return vltest::Rgba{p[0], p[1], p[2], p[3]};
    };
    auto close = [&](const vltest::Rgba& a, const vltest::Rgba& b) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
    };
    double sums[2][3] = {{0, 0, 0}, {0, 0, 0}};
    for (int y = 0; y < ours.height; ++y)
        for (int x = 0; x < ours.width; ++x) {
            const vltest::Rgba mine = ours.at(x, y);
            const vltest::Rgba theirs = refAt(x, y);
            sums[0][0] += mine.r, sums[0][1] += mine.g, sums[0][2] += mine.b;
            sums[1][0] += theirs.r, sums[1][1] += theirs.g, sums[1][2] += theirs.b;
            bool found = false;
            // Tries the pixel and its neighbours until one matches. Positions outside the window
            // are skipped, so a corner pixel has four candidates and not nine.
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < ours.width && ny < ours.height)
                        found = close(mine, refAt(nx, ny));
                }
            // The && keeps a matching pixel from being counted. The old value of the count is
            // compared, so the text is built for the first failure only.
            if (!found && result.misplaced++ == 0) {
                std::ostringstream text;
                text << "(" << x << ", " << y << ") actual " << mine << ", reference " << theirs;
                result.firstMisplaced = text.str();
            }
            // The same search with the roles swapped: the reference's pixel is looked for among
            // ours.
            bool covered = false;
            for (int dy = -1; dy <= 1 && !covered; ++dy)
                for (int dx = -1; dx <= 1 && !covered; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < ours.width && ny < ours.height)
                        covered = close(theirs, ours.at(nx, ny));
                }
            if (!covered && result.missing++ == 0) {
                std::ostringstream text;
                text << "(" << x << ", " << y << ") reference " << theirs << ", actual " << mine;
                result.firstMissing = text.str();
            }
        }
    // A channel that is black throughout the reference cannot be divided by. It gives 1 when ours
    // is black there too, and 99 when ours has any of that colour, which fails a check for a ratio
    // near 1.
    for (int c = 0; c < 3; ++c)
        result.sumRatio[c] = sums[1][c] > 0 ? sums[0][c] / sums[1][c] : (sums[0][c] > 0 ? 99.0 : 1.0);
    image->release();
    return result;
}

// Joining the calls lets a test compare them as one text, where a mismatch shows line by line.
std::string Lines(const std::vector<std::string>& calls) {
    std::string text;
    for (const std::string& call : calls)
        text += call + "\n";
    return text;
}

void SavePicture(const vltest::PixelBlock& block, const std::string& name, const std::string& dir) {
    if (!dir.empty())
        vltest::SavePNG(block, dir + "/" + name + ".png");
    // Independent of `dir`: the picture may go to both places, to one or to neither.
    if (const char* dump = std::getenv("VL_SAVE_PICTURES"))
        vltest::SavePNG(block, std::string(dump) + "/" + name + ".png");
}

} // namespace drawtest
