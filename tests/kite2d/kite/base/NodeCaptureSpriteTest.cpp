// captureNode of a real Sprite, drawn by the engine's renderer and shaders
// in the engine's window on Mesa under a private Xvfb. The render texture is
// not part of the engine yet, so the capture services are a test-local one
// over a real frame buffer: begin binds it and loads a projection of its
// size, end renders what the visit queued into it. The image is checked
// against the picture uploaded into the sprite's texture.
#include "kite/base/NodeCapture.h"
#include "kite/base/NodeCaptureServices.h"

#include "kite/2d/Sprite.h"
#include "kite/platform/GL.h"
#include "kite/platform/Image.h"
#include "kite/renderer/GLStateCache.h"
#include "kite/renderer/Renderer.h"
#include "kite/renderer/Texture2D.h"

#include "kite2d/kite/2d/WindowSceneTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kite2d;
using namespace windowscene;
using vltest::Rgba;

namespace {

// A render target for nodes that queue their drawing in the engine's renderer. begin() and end()
// bracket the visit: the first redirects GL and the Director's matrices, the second draws the
// queue and puts both back. Each begin() needs its end(), or the matrix stacks stay one level too
// deep.
class FrameBufferTexture : public CaptureRenderTexture {
public:
    FrameBufferTexture(int width, int height) : width(width), height(height) {
        glGenTextures(1, &texture);
        GL::bindTexture2D(texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // Storage only: the content is undefined until begin() clears it.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    ~FrameBufferTexture() override {
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &depth);
        glDeleteTextures(1, &texture);
    }
    // The order matters: flush the old queue while the old target is still bound, note that target
    // and its viewport, and only then bind and clear this one.
    void begin() override {
        Director* director = Director::getInstance();
        director->getRenderer()->render(); // whatever was queued before goes elsewhere
        // The binding is asked from GL instead of assumed to be 0, so a capture started while
        // another frame buffer is bound returns to it.
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_previous);
        glGetIntegerv(GL_VIEWPORT, _viewport);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        // Pushed before loading, so that end() can restore the window's projection by popping. The
        // new one maps one unit to one pixel, with the origin at the bottom left.
        director->pushProjectionMatrix(0);
        Mat4 ortho;
        Mat4::createOrthographicOffCenter(0, float(width), 0, float(height), -1024, 1024, &ortho);
        director->loadProjectionMatrix(ortho, 0);
        director->pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
        // Starts from identity, so no transform left on the stack by the caller shifts the
        // captured node.
        director->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    }
    void end() override {
        Director* director = Director::getInstance();
        // The visit has only queued commands. They must be drawn before the pops and the rebinding
        // below, while this frame buffer, viewport and projection are still in force.
        director->getRenderer()->render();
        director->popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
        director->popProjectionMatrix(0);
        glBindFramebuffer(GL_FRAMEBUFFER, _previous);
        glViewport(_viewport[0], _viewport[1], _viewport[2], _viewport[3]);
    }
    // Offers no sprite for a scaled redraw: the one capture taken through these services has scale
    // 1.0.
    Node* newSprite() override { return nullptr; }
    // The returned Image carries one reference for the caller. Null means the raw data was
    // refused, and the half-made image has been released.
    Image* newImage() override {
        std::vector<uint8_t> pixels(size_t(width) * height * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // Goes back to the frame buffer noted by begin(), or to 0 if begin() never ran.
        glBindFramebuffer(GL_FRAMEBUFFER, _previous);
        std::vector<uint8_t> flipped(pixels.size());
        const size_t row = size_t(width) * 4;
        // GL delivers the bottom row first and the image wants the top one first: with 16 rows,
        // image row 0 comes from GL row 15.
        for (int y = 0; y < height; ++y)
            std::copy_n(&pixels[size_t(height - 1 - y) * row], row, &flipped[size_t(y) * row]);
        auto* image = new Image();
        if (!image->initWithRawData(flipped.data(), ssize_t(flipped.size()), width, height, 8)) {
            image->release();
            return nullptr;
        }
        return image;
    }

    int width, height;
    GLuint texture = 0, depth = 0, fbo = 0;

private:
    // State saved by begin() for end(). There is one slot each, so a second begin() before end()
    // would overwrite the outer target.
    GLint _previous = 0;
    GLint _viewport[4] = {0, 0, 0, 0};
};

class FrameBufferCaptureServices : public NodeCaptureServices {
public:
    // Every call makes a new object that passes to the caller; nothing is kept here.
    CaptureRenderTexture* newRenderTexture(int width, int height) override {
        return new FrameBufferTexture(width, height);
    }
};

// Treats the data as tightly packed RGBA with the top row first, the layout that newImage()
// produces.
Rgba pixel(Image* image, int x, int y) {
    const uint8_t* p = image->getData() + (size_t(y) * image->getWidth() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

class NodeCaptureSpriteTest : public WindowSceneTest {
protected:
    void SetUp() override {
        WindowSceneTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so without this check the
        // set-up would carry on here with no usable window.
        if (HasFatalFailure())
            return;
        setNodeCaptureServices(&services);
    }
    void TearDown() override {
        // Withdrawn before the base class tears the window down, and before the member that the
        // pointer refers to is destroyed.
        setNodeCaptureServices(nullptr);
        WindowSceneTest::TearDown();
    }
    FrameBufferCaptureServices services;
};

TEST_F(NodeCaptureSpriteTest, ASpriteComesBackAsItsPicture) {
    ASSERT_TRUE(frame()) << "a drawn frame first, so visits draw";
    // 24 x 16 picture, first row the top: a different colour per quarter.
    const int w = 24, h = 16;
    const Rgba tl{255, 0, 0, 255}, tr{0, 255, 0, 255}, bl{0, 0, 255, 255}, br{255, 255, 0, 255};
    std::vector<uint8_t> rgba;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The picture splits at row 8 and column 12. Four different colours make a flip or a
            // mirror image show up, which a single colour would hide.
            const Rgba c = y < h / 2 ? (x < w / 2 ? tl : tr) : (x < w / 2 ? bl : br);
            rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
        }
    Texture2D* picture = texture(w, h, rgba);
    ASSERT_NE(picture, nullptr);
    Sprite* sprite = Sprite::createWithTexture(picture);
    ASSERT_NE(sprite, nullptr);
    // The test's own reference, given back by the release near the end, keeps the sprite alive
    // whatever happens to the autorelease pool meanwhile.
    sprite->retain();
    // Far outside a 24 x 16 target: the picture can only appear if the capture moves the sprite to
    // the target's origin, and the position must be back afterwards.
    sprite->setPosition(Vec2(300, 200));

    Image* image = utils::captureNode(sprite, 1.0f);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), w);
    EXPECT_EQ(image->getHeight(), h);
    EXPECT_TRUE(sprite->getPosition().equals(Vec2(300, 200)));
    // All 24 x 16 = 384 pixels are compared, but only the first mismatch is printed in full. The
    // rest are merely counted, so a wholly wrong image does not flood the log.
    int off = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* want = &rgba[(size_t(y) * w + x) * 4];
            const Rgba got = pixel(image, x, y);
            if (got.r != want[0] || got.g != want[1] || got.b != want[2] || got.a != want[3]) {
                if (off++ == 0)
                    ADD_FAILURE() << "first wrong pixel at (" << x << ", " << y << "): (" << int(got.r) << ", "
                                  << int(got.g) << ", " << int(got.b) << ", " << int(got.a) << ") expected ("
                                  << int(want[0]) << ", " << int(want[1]) << ", " << int(want[2]) << ", "
                                  << int(want[3]) << ")";
            }
        }
    EXPECT_EQ(off, 0);
    // Saves the image for viewing only when the variable names a folder; the result of the test
    // does not depend on it.
    if (const char* dir = std::getenv("VL_SAVE_PICTURES"))
        image->saveImageToPNG(std::string(dir) + "/capture-sprite.png", false);
    image->release();
    sprite->release();
    // Drawing one more frame shows that the capture left the frame buffer, viewport and matrix
    // stacks in a state the Director can go on with.
    EXPECT_TRUE(frame()) << "the Director still draws afterwards";
}

} // namespace
