// RenderTexture on Mesa under a private Xvfb through the real Renderer: the
// texture's size in pixels, clears and draws into it read back (top row
// first or in GL's order) while the window's framebuffer, viewport and clear
// colour stay as they were, its sprite drawing the texture the right way up,
// auto draw, the caller's matrices kept, depth and stencil clears read from
// the framebuffer, the PNG and JPEG files it saves read by Pillow, and
// captureNode through the built-in render-texture capture.

#include "kite/renderer/RenderTexture.h"

#include "kite/2d/Camera.h"
#include "kite/2d/DrawNode.h"
#include "kite/2d/Sprite.h"
#include "kite/base/Director.h"
#include "kite/base/NodeCapture.h"
#include "kite/base/NodeCaptureServices.h"
#include "kite/platform/FileUtils.h"
#include "kite/platform/Image.h"
#include "kite/renderer/Renderer.h"

#include "../2d/DrawTestSupport.h"
#include "support/common/RunCommand.h"
#include "support/common/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

using namespace kite2d;
using vltest::Rgba;

namespace {

const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kBlack{0, 0, 0, 255};

// The pixel at column x, row y of an RGBA8888 image (row 0 first in memory).
Rgba imagePixel(Image* image, int x, int y) {
    // Rows are taken as packed, four bytes a pixel: in an image 64 wide, pixel (5, 16) starts at
    // byte (16 * 64 + 5) * 4 = 4116. x and y are not checked, so callers test the image's size
    // first.
    const unsigned char* p = image->getData() + (static_cast<size_t>(y) * image->getWidth() + x) * 4;
    return Rgba{p[0], p[1], p[2], p[3]};
}

// Gives each test a writable folder of its own by pointing XDG_CACHE_HOME at a temporary
// directory, and puts the variable and the content scale back afterwards.
class RenderTextureTest : public drawtest::DrawGLTest {
protected:
    void SetUp() override {
        DrawGLTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so this one has to
        // stop by itself.
        if (HasFatalFailure())
            return;
        // The writable folder is $XDG_CACHE_HOME/vortelune/.
        const char* old = std::getenv("XDG_CACHE_HOME");
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        // The flag keeps a variable that was unset apart from one set to an empty string.
        hadCacheHome = old != nullptr;
        if (old)
            oldCacheHome = old;
        setenv("XDG_CACHE_HOME", cacheHome.Path().c_str(), 1);
    }
    void TearDown() override {
        if (hadCacheHome)
            setenv("XDG_CACHE_HOME", oldCacheHome.c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
        // A test that stops at a fatal assertion never reaches its own reset, so the scale goes
        // back to 1 here too.
        director->setContentScaleFactor(1.0f);
        DrawGLTest::TearDown();
    }

    // A draw node with a solid rectangle (points).
    static DrawNode* rectangle(const Vec2& from, const Vec2& to, const Color4F& color) {
        DrawNode* node = DrawNode::create(1.0f);
        node->drawSolidRect(from, to, color);
        return node;
    }

    // Clears `texture` to red and fills its top half green, as one frame's
    // visit would, and renders.
    void redWithGreenTop(RenderTexture* texture) {
        // For a 64 x 32 texture the green rectangle runs from (0, 16) to (64, 32), and the red of
        // the clear stays visible below y = 16.
        const Size size = texture->getSprite()->getContentSize();
        // Begin, visit and end just queue commands; those between begin and end draw into the
        // texture. Nothing has reached it until render() runs the queue, so a caller may read it
        // back after this helper returns.
        texture->beginWithClear(1, 0, 0, 1);
        rectangle(Vec2(0, size.height / 2), Vec2(size.width, size.height), Color4F(0, 1, 0, 1))
            ->visit(renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
        texture->end();
        renderer->render();
    }

    // gtest builds a new fixture object for each test, so files saved by one test cannot satisfy
    // another's checks.
    vltest::TempDir cacheHome{"kite-rendertexture"};
    std::string oldCacheHome;
    bool hadCacheHome = false;
};

TEST_F(RenderTextureTest, TheTextureIsSizedInPixelsAndShownByAFlippedSprite) {
    // Set before create(), which turns points into pixels: 100 x 50 points at scale 2 become 200 x
    // 100 pixels.
    director->setContentScaleFactor(2.0f);
    RenderTexture* texture = RenderTexture::create(100, 50);
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(texture->getTexture(), nullptr);
    EXPECT_EQ(texture->getTexture()->getPixelsWide(), 200);
    EXPECT_EQ(texture->getTexture()->getPixelsHigh(), 100);
    EXPECT_TRUE(texture->getFullViewport().equals(Rect(0, 0, 200, 100)));
    Sprite* sprite = texture->getSprite();
    ASSERT_NE(sprite, nullptr);
    // GL keeps the bottom row of a rendered texture first, while a sprite takes the first row as
    // the top; the flip in y makes up for that, and x needs none.
    EXPECT_TRUE(sprite->isFlippedY());
    EXPECT_FALSE(sprite->isFlippedX());
    EXPECT_EQ(sprite->getTexture(), texture->getTexture());
    // Colours in the texture are treated as already multiplied by their alpha. The sprite
    // therefore blends premultiplied, and a change of its opacity has to scale the RGB as well.
    EXPECT_EQ(sprite->getBlendFunc().src, BlendFunc::ALPHA_PREMULTIPLIED.src);
    EXPECT_EQ(sprite->getBlendFunc().dst, BlendFunc::ALPHA_PREMULTIPLIED.dst);
    EXPECT_TRUE(sprite->isOpacityModifyRGB());
    EXPECT_EQ(sprite->getParent(), texture);
    EXPECT_FALSE(texture->isAutoDraw());
    // Name 0 is the window's framebuffer, so any other name means the texture has one of its own.
    EXPECT_NE(texture->getFrameBuffer(), 0u);

    director->setContentScaleFactor(1.0f);
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr) << "no pixels";
    EXPECT_EQ(RenderTexture::create(10, -1), nullptr);
    // 1,048,576 pixels wide but 4 high: at four bytes a pixel that is just 16 MB, so it is the
    // width that gets refused and not the amount of memory.
    EXPECT_EQ(RenderTexture::create(1 << 20, 4), nullptr) << "past the largest texture";
    RenderTexture* withDepth = RenderTexture::create(32, 32, Texture2D::PixelFormat::RGBA8888, GL_DEPTH24_STENCIL8);
    EXPECT_NE(withDepth, nullptr);
}

TEST_F(RenderTextureTest, AClearedTextureReadsBackTopDownAndTheWindowIsLeftAsItWas) {
    RenderTexture* texture = RenderTexture::create(64, 32);
    ASSERT_NE(texture, nullptr);
    // These fractions are exact in binary, so the values read back can be compared with plain
    // equality.
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glViewport(3, 4, 100, 90);
    redWithGreenTop(texture);

    // Starts at -1 so that a query which wrote nothing could not pass for framebuffer 0.
    GLint framebuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_EQ(framebuffer, 0) << "the window's framebuffer again";
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0], 0.25f);
    EXPECT_EQ(clear[1], 0.5f);
    EXPECT_EQ(clear[2], 0.75f);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // After the render GL holds the size of the cameras' default viewport, not the 100 x 90 set
    // above, so code that sets its own viewport has to set it again.
    const experimental::Viewport& cameras = Camera::getDefaultViewport();
    EXPECT_EQ(viewport[2], static_cast<GLint>(cameras._width)) << "the cameras' default viewport";
    EXPECT_EQ(viewport[3], static_cast<GLint>(cameras._height));
    glFinish();
    // (10, 10) lies where the red half would have landed had the drawing gone to the window.
    EXPECT_EQ(vltest::ReadPixel(10, 10), kBlack) << "nothing reached the window";

    // The caller owns the image newImage returns, hence the release() after the last look at it.
    Image* topDown = texture->newImage(true);
    ASSERT_NE(topDown, nullptr);
    ASSERT_EQ(topDown->getWidth(), 64);
    ASSERT_EQ(topDown->getHeight(), 32);
    EXPECT_EQ(topDown->getRenderFormat(), Texture2D::PixelFormat::RGBA8888);
    // Green fills rows 0 to 15 and red rows 16 to 31. Rows 15 and 16 sit on either side of the
    // border, so a picture shifted by one row fails.
    EXPECT_EQ(imagePixel(topDown, 5, 0), kGreen) << "row 0 is the top";
    EXPECT_EQ(imagePixel(topDown, 60, 15), kGreen);
    EXPECT_EQ(imagePixel(topDown, 5, 16), kRed);
    EXPECT_EQ(imagePixel(topDown, 60, 31), kRed);
    topDown->release();

    Image* glOrder = texture->newImage(false);
    ASSERT_NE(glOrder, nullptr);
    EXPECT_EQ(imagePixel(glOrder, 5, 0), kRed) << "GL's bottom row first";
    EXPECT_EQ(imagePixel(glOrder, 5, 31), kGreen);
    glOrder->release();
}

TEST_F(RenderTextureTest, ItsSpriteShowsTheTextureTheRightWayUp) {
    RenderTexture* texture = RenderTexture::create(64, 32);
    ASSERT_NE(texture, nullptr);
    redWithGreenTop(texture);
    // The window starts black, so the black pixels checked beside the picture mean that nothing
    // was drawn there.
    clearWindow();

    // The sprite is centred on the node: the picture spans 68..132 by 34..66.
    texture->setPosition(Vec2(100, 50));
    // Auto draw is off, so this visit queues the sprite with the picture rendered earlier, and a
    // second render() is needed to show it.
    texture->visit(renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    renderer->render();
    glFinish();
    const vltest::PixelBlock block = vltest::ReadPixels(0, 0, width(), height());
    drawtest::SavePicture(block, "rendertexture_sprite");
    // Window rows count from the bottom: green fills y 50 to 65 and red y 34 to 49. The last two
    // checks lie just outside the left and top edges.
    EXPECT_EQ(block.at(70, 64), kGreen) << "the top half up";
    EXPECT_EQ(block.at(130, 51), kGreen);
    EXPECT_EQ(block.at(70, 36), kRed);
    EXPECT_EQ(block.at(130, 48), kRed);
    EXPECT_EQ(block.at(66, 50), kBlack);
    EXPECT_EQ(block.at(100, 67), kBlack);
}

TEST_F(RenderTextureTest, AutoDrawRendersTheOtherChildrenIntoTheTextureOnEachVisit) {
    RenderTexture* texture = RenderTexture::create(40, 40);
    ASSERT_NE(texture, nullptr);
    // With auto draw on, visit() does the begin, clear and end itself. It takes the flags and
    // colour stored by the next two calls in place of beginWithClear's arguments.
    texture->setAutoDraw(true);
    texture->setClearFlags(GL_COLOR_BUFFER_BIT);
    texture->setClearColor(Color4F(0, 0, 1, 1));
    // The children draw at their place in the world, whose first pixels are
    // the texture's.
    texture->setPosition(Vec2(200, 200));
    DrawNode* child = rectangle(Vec2(0, 0), Vec2(20, 40), Color4F(0, 1, 0, 1));
    // The offset cancels the parent's (200, 200), so the child covers x 0 to 20 and y 0 to 40 of
    // the world: the left half of the texture.
    child->setPosition(Vec2(-200, -200));
    texture->addChild(child);
    texture->visit(renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    renderer->render();

    Image* image = texture->newImage(true);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(imagePixel(image, 5, 20), kGreen) << "the child, drawn into the texture";
    EXPECT_EQ(imagePixel(image, 35, 20), kBlue) << "the stored clear";
    image->release();
    glFinish();
    // The texture's sprite is centred on (200, 200) and spans 180 to 220, so green at (10, 20)
    // could come just from the child being drawn a second time, in the window.
    EXPECT_EQ(vltest::ReadPixel(10, 20), kBlack) << "the child is not drawn in the window";
}

TEST_F(RenderTextureTest, WithTheMatrixKeptTheCallersProjectionIsUsed) {
    RenderTexture* texture = RenderTexture::create(64, 64);
    ASSERT_NE(texture, nullptr);
    // Set before beginWithClear, so that the pass uses the matrices on the Director's stacks,
    // loaded below, and not a projection made for the texture.
    texture->setKeepMatrix(true);
    // Identity projection and model-view: points are clip coordinates, so
    // x from -1 to 0 is the left half whatever the sizes.
    director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    texture->beginWithClear(0, 0, 1, 1);
    rectangle(Vec2(-1, -1), Vec2(0, 1), Color4F(0, 1, 0, 1))
        ->visit(renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    texture->end();
    renderer->render();
    Image* image = texture->newImage(true);
    ASSERT_NE(image, nullptr);
    // Clip x from -1 to 0 covers columns 0 to 31 of the 64, and y from -1 to 1 covers all rows.
    // Columns 30 and 34 lie on either side of the edge.
    EXPECT_EQ(imagePixel(image, 2, 32), kGreen);
    EXPECT_EQ(imagePixel(image, 30, 60), kGreen);
    EXPECT_EQ(imagePixel(image, 34, 32), kBlue);
    image->release();
    // The identity projection would otherwise stay on the Director's stack for whatever draws
    // next.
    director->setProjection(Director::Projection::_2D);
}

TEST_F(RenderTextureTest, DepthAndStencilClearsReachTheTexturesOwnBuffers) {
    RenderTexture* texture = RenderTexture::create(16, 16, Texture2D::PixelFormat::RGBA8888, GL_DEPTH24_STENCIL8);
    ASSERT_NE(texture, nullptr);
    // Gives the window's stencil and GL's clear value a known 0, which both checks on them below
    // rely on.
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    // All four clears wait in the queue. Depth goes 0.25 then 0.75, and stencil 7, 3, 9; a stencil
    // clear that ran at once would leave the 3 of beginWithClear as the last value.
    texture->clearDepth(0.25f);
    texture->clearStencil(7);
    texture->beginWithClear(0, 1, 0, 1, 0.75f, 3);
    texture->end();
    texture->clearStencil(9);
    renderer->render();

    GLint stencilClear = -1;
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &stencilClear);
    EXPECT_EQ(stencilClear, 0) << "the clear value is restored";
    // Depth and stencil are read from the bound framebuffer. Binding 0 again afterwards makes the
    // later stencil read look at the window.
    glBindFramebuffer(GL_FRAMEBUFFER, texture->getFrameBuffer());
    GLfloat depth = -1;
    GLubyte stencil = 0;
    glReadPixels(4, 4, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    glReadPixels(4, 4, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // 0.75 has no exact value in a 24-bit depth buffer, hence the tolerance.
    EXPECT_NEAR(depth, 0.75f, 1e-4f) << "the last clear, in queue order";
    EXPECT_EQ(stencil, 9) << "queued like the others, in the texture's stencil";
    GLubyte windowStencil = 1;
    glReadPixels(4, 4, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &windowStencil);
    EXPECT_EQ(windowStencil, 0) << "the window's stencil untouched";
    Image* image = texture->newImage(true);
    EXPECT_EQ(imagePixel(image, 8, 8), kGreen);
    image->release();
}

// Runs Pillow on `path`; its answer is "<format> <mode> <width>x<height>" and
// the RGB(A) of the top-left and bottom-left pixels.
std::string describeWithPillow(const std::string& path) {
    std::string output;
    // The path reaches Python as an argument in single quotes, so it must not contain one. Joining
    // stderr to the output puts a traceback into the answer.
    const std::string command = std::string(vltest::kSystemPython) +
                                " -c \"import sys; from PIL import Image; i = Image.open(sys.argv[1]); "
                                "print(i.format, i.mode, '%dx%d' % i.size, i.getpixel((0, 0)), "
                                "i.getpixel((0, i.size[1] - 1)))\" '" +
                                path + "' 2>&1";
    // Failure comes back as text, so the comparison that fails in the test prints Python's own
    // message.
    if (!vltest::RunCommand(command, &output))
        return "failed: " + output;
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

TEST_F(RenderTextureTest, SaveToFileWritesAPngOrAJpegIntoTheWritableFolder) {
    RenderTexture* texture = RenderTexture::create(64, 32);
    ASSERT_NE(texture, nullptr);
    const std::string folder = FileUtils::getInstance()->getWritablePath();
    // Fatal on purpose: if the folder were not the temporary one, the files below would land in
    // the user's cache.
    ASSERT_EQ(folder, cacheHome.Path() + "/vortelune/");

    std::vector<std::string> saved;
    auto remember = [&](RenderTexture* from, const std::string& path) {
        EXPECT_EQ(from, texture);
        saved.push_back(path);
    };
    redWithGreenTop(texture);
    // True means the name was accepted and the write queued; the callback reports the path once
    // render() has run the command.
    EXPECT_TRUE(texture->saveToFile("shot.PNG", true, remember)) << "the extension in any case";
    EXPECT_EQ(saved.size(), 0u) << "written when the command runs";
    renderer->render();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0], folder + "shot.PNG");
    EXPECT_EQ(describeWithPillow(saved[0]), "PNG RGBA 64x32 (0, 255, 0, 255) (255, 0, 0, 255)");

    // Two in one frame: both written, in order.
    EXPECT_TRUE(texture->saveToFile("shot.jpg", true, remember)) << "a JPEG, without alpha";
    EXPECT_TRUE(texture->saveToFile("opaque.png", false, remember));
    renderer->render();
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[1], folder + "shot.jpg");
    // JPEG is lossy, so just the 15 characters of format, mode and size are compared, not the
    // pixels.
    const std::string jpeg = describeWithPillow(saved[1]);
    EXPECT_EQ(jpeg.substr(0, 15), "JPEG RGB 64x32 ") << jpeg;
    EXPECT_EQ(saved[2], folder + "opaque.png");
    // False as the second argument drops the alpha channel, which is why each pixel has three
    // values here.
    EXPECT_EQ(describeWithPillow(saved[2]), "PNG RGB 64x32 (0, 255, 0) (255, 0, 0)");
    renderer->render();
    EXPECT_EQ(saved.size(), 3u) << "each written once";

    // Names that are not plain file names are refused at once.
    for (const char* name : {"", "../escape.png", "sub/dir.png", "/tmp/abs.png", "..", "bad\nname.png"})
        EXPECT_FALSE(texture->saveToFile(name, true, remember)) << "\"" << name << "\"";
    // Shows that the refused names queued nothing.
    renderer->render();
    EXPECT_EQ(saved.size(), 3u);
    struct stat info;
    // The writable folder is one level below the cache home, so "../escape.png" would have ended
    // up here.
    EXPECT_NE(stat((cacheHome.Path() + "/escape.png").c_str(), &info), 0);

    // A write that fails says so with an empty path.
    ASSERT_EQ(mkdir((folder + "taken.png").c_str(), 0700), 0);
    // A directory already has this name, so opening the file for writing fails even for root. The
    // call still returns true, as the failure is known only when the command runs.
    EXPECT_TRUE(texture->saveToFile("taken.png", true, remember));
    renderer->render();
    ASSERT_EQ(saved.size(), 4u);
    EXPECT_EQ(saved[3], "");
}

TEST_F(RenderTextureTest, CaptureNodeDrawsTheNodeThroughRenderTexturesTopRowFirst) {
    // With no services set, captureNode uses its built-in render-texture capture.
    setNodeCaptureServices(nullptr);
    // Red below, green above, over a content of 40 x 20 whose anchor is
    // the centre: the capture puts the content's corner on the origin.
    DrawNode* node = rectangle(Vec2(0, 0), Vec2(40, 10), Color4F(1, 0, 0, 1));
    node->drawSolidRect(Vec2(0, 10), Vec2(40, 20), Color4F(0, 1, 0, 1));
    node->setContentSize(Size(40, 20));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setPosition(Vec2(150, 150));

    Image* image = utils::captureNode(node);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->getWidth(), 40);
    ASSERT_EQ(image->getHeight(), 20);
    // The 20 rows split into green 0 to 9 and red 10 to 19, and rows 9 and 10 are both checked.
    EXPECT_EQ(imagePixel(image, 2, 0), kGreen) << "row 0 is the top";
    EXPECT_EQ(imagePixel(image, 37, 9), kGreen);
    EXPECT_EQ(imagePixel(image, 2, 10), kRed);
    EXPECT_EQ(imagePixel(image, 37, 19), kRed);
    image->release();
    EXPECT_TRUE(node->getPosition().equals(Vec2(150, 150))) << "put back";

    // Scaled by a half through a second texture and the first one's sprite.
    Image* half = utils::captureNode(node, 0.5f);
    ASSERT_NE(half, nullptr);
    // Half of 40 x 20. The border now lies between rows 4 and 5; rows 1 and 8 keep clear of it,
    // where filtering could mix the colours.
    ASSERT_EQ(half->getWidth(), 20);
    ASSERT_EQ(half->getHeight(), 10);
    EXPECT_EQ(imagePixel(half, 10, 1), kGreen);
    EXPECT_EQ(imagePixel(half, 10, 8), kRed);
    half->release();
    glFinish();
    // The node stands over x 130 to 170 and y 140 to 160 of the window, so a draw at its own place
    // would show here.
    EXPECT_EQ(vltest::ReadPixel(150, 150), kBlack) << "nothing reached the window";
}

} // namespace
