// captureNode on Mesa under a private Xvfb. The capture services here are a
// test-local render texture over a real GL frame buffer (RGBA8 colour,
// DEPTH24_STENCIL8 depth) whose sprite draws its texture through the
// sprite's transform with fixed-function GL; the captured node draws four
// coloured quarters of its content where its model-view puts them. The
// images come back through glReadPixels and are checked pixel by pixel.
#include "kite/base/NodeCapture.h"
#include "kite/base/NodeCaptureServices.h"

#include "kite/platform/GL.h"
#include "kite/platform/Image.h"
#include "kite/renderer/GLStateCache.h"

#include "kite2d/kite/2d/NodeTestSupport.h"
#include "support/gl/GLTestContext.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kite2d;
using namespace nodetest;

namespace {

// Equality is exact on all four channels, with no tolerance, so one wrong colour step or alpha
// value fails a pixel check.
struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};
// Lets a failed EXPECT_EQ print the colours. The casts matter because a uint8_t would go into the
// stream as a character, not as a number.
std::ostream& operator<<(std::ostream& out, const Rgba& c) {
    return out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

// The corners of a model-view transform's unit content through an ortho
// projection of the bound target: fixed-function drawing.
void loadOrtho(int width, int height, const Mat4& modelView) {
    // Fixed-function matrices and colours take effect only with no program bound, so any shader
    // program is switched off first.
    GL::useProgram(0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One model-view unit is one pixel of the target, with the origin at its bottom-left corner.
    // The wide z range keeps content with a non-zero z from being clipped.
    glOrtho(0, width, 0, height, -1024, 1024);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(modelView.m);
    // Without depth test and blending the last quad drawn simply replaces what lies below, so
    // colour and alpha reach the buffer unchanged and can be compared exactly.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}

class FakeRenderTexture;

// Draws a texture over its content size (the texture's first row at the
// bottom, as frame-buffer textures are), flipped vertically as a sprite of a
// render texture is.
class FlippedSprite : public Node {
public:
    FlippedSprite(FakeRenderTexture& target, GLuint texture, const Size& size) : _target(target), _texture(texture) {
        setContentSize(size);
        // draw() puts its quad from (0, 0) to the content size, so with a zero anchor the sprite's
        // position is its bottom-left corner.
        setAnchorPoint(Vec2::ZERO);
    }
    void draw(Renderer*, const Mat4& transform, uint32_t) override;

private:
    FakeRenderTexture& _target;
    // Only the GL name is kept, not ownership: the render texture deletes it in its destructor, so
    // the sprite can be drawn only while that object lives.
    GLuint _texture;
};

class FakeRenderTexture : public CaptureRenderTexture {
public:
    // Needs a current GL context. The object enters itself in the caller's list, which must
    // outlive it because the destructor writes to that list again.
    FakeRenderTexture(int width, int height, std::vector<FakeRenderTexture*>& made)
        : width(width), height(height), _made(made) {
        glGenTextures(1, &texture);
        GL::bindTexture2D(texture);
        // GL's default minifying filter expects mipmaps, and a texture without them counts as
        // incomplete. Nearest sampling also keeps the quarters' colours from mixing at their
        // edges.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // The null pointer allocates storage without filling it: the texels are undefined until
        // begin() clears them.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        // One packed buffer holds depth and stencil, which is why the same renderbuffer is
        // attached at both points below.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        _made.push_back(this);
    }
    ~FakeRenderTexture() override {
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &depth);
        glDeleteTextures(1, &texture);
        // The entry is set to null, not erased, so the list still tells how many textures were
        // made while showing that this one is gone. The loop takes each entry by reference, or
        // only a copy would be cleared.
        for (auto& entry : _made)
            if (entry == this)
                entry = nullptr;
    }
    // Binds and clears the target and then publishes it through active, where the nodes' draw()
    // methods find the size they need for their projection. The clear makes pixels that nobody
    // draws transparent black.
    void begin() override {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        active = this;
        ++begins;
    }
    // Clearing active ends the capture for the nodes as well: a draw() that comes later finds no
    // target and returns before it touches GL.
    void end() override {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        active = nullptr;
    }
    // The sprite is autoreleased, so the caller gets no reference to give back and must retain it
    // to keep it beyond the pool's next clearing.
    Node* newSprite() override {
        auto* sprite = new FlippedSprite(*this, texture, Size(float(width), float(height)));
        sprite->autorelease();
        return sprite;
    }
    // Reads the frame buffer back and hands out an Image whose first reference belongs to the
    // caller, or null when the pixel data is not accepted.
    Image* newImage() override {
        std::vector<uint8_t> pixels(size_t(width) * height * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        // Packs the rows without padding, whatever alignment was set before. With an alignment of
        // 8, a row of 3 pixels (12 bytes) would take 16 and overrun the vector.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // GL's first row is the bottom: the image's is the top.
        std::vector<uint8_t> flipped(pixels.size());
        const size_t row = size_t(width) * 4;
        // For a height of 30, image row 0 is copied from GL row 29 and image row 29 from GL row 0.
        for (int y = 0; y < height; ++y)
            std::copy_n(&pixels[size_t(height - 1 - y) * row], row, &flipped[size_t(y) * row]);
        auto* image = new Image();
        if (!image->initWithRawData(flipped.data(), ssize_t(flipped.size()), width, height, 8)) {
            image->release();
            return nullptr;
        }
        return image;
    }

    // Shared by all render textures and set only between begin() and end(), so captures cannot
    // nest: an inner end() would leave the outer one without a target.
    static FakeRenderTexture* active;
    int width, height;
    GLuint texture = 0, depth = 0, fbo = 0;
    bool complete = false;
    int begins = 0;

private:
    std::vector<FakeRenderTexture*>& _made;
};

FakeRenderTexture* FakeRenderTexture::active = nullptr;

// Defined down here because it needs the complete FakeRenderTexture. Without an active target, as
// in an ordinary visit outside a capture, nothing is drawn.
void FlippedSprite::draw(Renderer*, const Mat4& transform, uint32_t) {
    FakeRenderTexture* into = FakeRenderTexture::active;
    if (into == nullptr)
        return;
    loadOrtho(into->width, into->height, transform);
    const Size& size = getContentSize();
    glEnable(GL_TEXTURE_2D);
    // Replace mode takes colour and alpha straight from the texture and ignores the current GL
    // colour.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    GL::bindTexture2D(_texture);
    // Flipped vertically over a texture whose first row is the bottom: the
    // picture comes out the right way up.
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(1, 0);
    glVertex2f(size.width, 0);
    glTexCoord2f(1, 1);
    glVertex2f(size.width, size.height);
    glTexCoord2f(0, 1);
    glVertex2f(0, size.height);
    glEnd();
    // Texturing has to go off again, or the untextured quads of QuartersNode would be combined
    // with whatever texture is still bound.
    glDisable(GL_TEXTURE_2D);
    (void)_target;
}

// Stands in for the engine's services and records what captureNode asks of them. The new texture
// belongs to the caller; made only observes it. With refuse set, the request fails with null,
// which exercises the error path.
class FakeCaptureServices : public NodeCaptureServices {
public:
    CaptureRenderTexture* newRenderTexture(int width, int height) override {
        if (refuse)
            return nullptr;
        return new FakeRenderTexture(width, height, made);
    }
    // There is no queue to flush, since the test's nodes issue their GL calls directly in draw().
    // Only the number of calls is of interest.
    void renderQueued() override { ++renders; }

    std::vector<FakeRenderTexture*> made;
    int renders = 0;
    bool refuse = false;
};

// Content of w x h: red bottom-left, green bottom-right, blue top-left,
// white top-right quarters, drawn into the active render texture.
class QuartersNode : public Node {
public:
    explicit QuartersNode(const Size& size) { setContentSize(size); }
    void draw(Renderer*, const Mat4& transform, uint32_t) override {
        FakeRenderTexture* into = FakeRenderTexture::active;
        if (into == nullptr)
            return;
        // Counted only after the check for a target, so the number tells how often the node was
        // drawn into a render texture, not how often it was visited.
        ++draws;
        loadOrtho(into->width, into->height, transform);
        // The halves are not rounded: for 40.7 x 30.2 the quarters meet at 20.35 and 15.1, so the
        // checks sample well away from those edges.
        const float w = getContentSize().width, h = getContentSize().height;
        const struct {
            float x, y;
            Rgba colour;
        } quarters[] = {{0, 0, kRed}, {w / 2, 0, kGreen}, {0, h / 2, kBlue}, {w / 2, h / 2, kWhite}};
        glBegin(GL_QUADS);
        for (const auto& q : quarters) {
            glColor4ub(q.colour.r, q.colour.g, q.colour.b, q.colour.a);
            glVertex2f(q.x, q.y);
            glVertex2f(q.x + w / 2, q.y);
            glVertex2f(q.x + w / 2, q.y + h / 2);
            glVertex2f(q.x, q.y + h / 2);
        }
        glEnd();
        // The current colour is context state that outlives glEnd, so it goes back to GL's initial
        // white.
        glColor4ub(255, 255, 255, 255);
    }
    int draws = 0;
};

// Expects four bytes per pixel and y counted from the top. In a 40-pixel-wide image, (2, 27)
// starts at byte (27 * 40 + 2) * 4 = 4328. The coordinates are not range-checked.
Rgba pixel(Image* image, int x, int y) {
    const uint8_t* p = image->getData() + (size_t(y) * image->getWidth() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// The services are a member of the fixture, and setNodeCaptureServices receives their address.
// They are therefore installed last in SetUp and withdrawn first in TearDown, before the
// Director's own clean-up and before the member is destroyed.
class NodeCaptureGLTest : public DirectorTest {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(vltest::EnsureGLContext(&why)) << why;
        DirectorTest::SetUp();
        setDrawing(true);
        setNodeCaptureServices(&services);
    }
    void TearDown() override {
        setNodeCaptureServices(nullptr);
        DirectorTest::TearDown();
    }
    FakeCaptureServices services;
};

TEST_F(NodeCaptureGLTest, TheNodeFillsTheImageTheRightWayUpAndStaysWhereItWas) {
    struct Case {
        const char* name;
        Vec2 anchor;
        bool ignoreAnchor;
    };
    // The anchor and the ignore flag change where the node sits on screen, but must not change
    // what the image shows.
    for (const Case& c : {Case{"anchorHalf", Vec2(0.5f, 0.5f), false}, Case{"anchorZero", Vec2::ZERO, false},
                          Case{"anchorOdd", Vec2(0.25f, 1.0f), false}, Case{"ignoresAnchor", Vec2(0.5f, 0.5f), true}}) {
        // The fractional size checks truncation: 40.7 x 30.2 gives an image of 40 x 30.
        Owned<QuartersNode> node(new QuartersNode(Size(40.7f, 30.2f)));
        node->setAnchorPoint(c.anchor);
        node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        node->setPosition(Vec2(123, 45));
        Image* image = utils::captureNode(node.get(), 1.0f);
        ASSERT_NE(image, nullptr) << c.name;
        // The caller holds the only reference, so the release at the end of each round frees the
        // image.
        EXPECT_EQ(image->getReferenceCount(), 1u);
        EXPECT_EQ(image->getWidth(), 40) << c.name;
        EXPECT_EQ(image->getHeight(), 30) << c.name;
        EXPECT_EQ(node->getPosition(), Vec2(123, 45)) << c.name;
        EXPECT_EQ(node->draws, 1) << c.name;
        // First row the top: blue and white above, red and green below.
        EXPECT_EQ(pixel(image, 2, 2), kBlue) << c.name;
        // Image row 2 is GL row 30 - 1 - 2 = 27, above the middle at 15.1, and column 37 is right
        // of 20.35: the white quarter.
        EXPECT_EQ(pixel(image, 37, 2), kWhite) << c.name;
        EXPECT_EQ(pixel(image, 2, 27), kRed) << c.name;
        EXPECT_EQ(pixel(image, 37, 27), kGreen) << c.name;
        image->release();
    }
    // One flush of the queue for each of the four captures.
    EXPECT_EQ(services.renders, 4);
    // Guards the loop below, which would pass without checking anything if no texture had ever
    // been made.
    ASSERT_FALSE(services.made.empty());
    for (FakeRenderTexture* made : services.made)
        EXPECT_EQ(made, nullptr) << "every render texture is gone again";
}

TEST_F(NodeCaptureGLTest, AScaleDrawsTheCaptureAgainAtThatSize) {
    Owned<QuartersNode> node(new QuartersNode(Size(64, 48)));
    node->setPosition(Vec2(10, 10));
    Image* image = utils::captureNode(node.get(), 0.5f);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 32);
    EXPECT_EQ(image->getHeight(), 24);
    EXPECT_EQ(pixel(image, 4, 4), kBlue);
    EXPECT_EQ(pixel(image, 28, 4), kWhite);
    EXPECT_EQ(pixel(image, 4, 20), kRed);
    EXPECT_EQ(pixel(image, 28, 20), kGreen);
    // One texture takes the node at its own size and the second the reduced redraw. Both still
    // count after their destruction, because entries are nulled and not erased.
    EXPECT_EQ(services.made.size(), 2u);
    image->release();

    // Truncated: 41 x 0.5 = 20.5 -> 20.
    Owned<QuartersNode> odd(new QuartersNode(Size(41, 33)));
    // The height is cut in the same way: 33 x 0.5 = 16.5 -> 16.
    Image* small = utils::captureNode(odd.get(), 0.5f);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->getWidth(), 20);
    EXPECT_EQ(small->getHeight(), 16);
    small->release();
}

TEST_F(NodeCaptureGLTest, NothingToCaptureOrNoRenderTextureGivesNull) {
    // One zero side is enough to leave nothing to capture, although the height is 10.
    Owned<QuartersNode> empty(new QuartersNode(Size(0, 10)));
    EXPECT_EQ(utils::captureNode(empty.get()), nullptr);
    EXPECT_EQ(utils::captureNode(nullptr), nullptr);
    Owned<QuartersNode> node(new QuartersNode(Size(10, 10)));
    // 10 x 0.01 = 0.1, which truncates to a width and height of 0.
    EXPECT_EQ(utils::captureNode(node.get(), 0.01f), nullptr) << "a scaled size of 0";
    services.refuse = true;
    // A position other than the origin shows that a capture that fails also leaves the node where
    // it was.
    node->setPosition(Vec2(3, 4));
    EXPECT_EQ(utils::captureNode(node.get()), nullptr);
    EXPECT_EQ(node->getPosition(), Vec2(3, 4));
    // The built-in services make the engine's render textures (tested with
    // them in tests/kite2d/kite/renderer/RenderTextureTest.cpp).
    setNodeCaptureServices(nullptr);
    Image* builtIn = utils::captureNode(node.get());
    ASSERT_NE(builtIn, nullptr);
    // The whole texture: this fake configuration reports no NPOT support.
    EXPECT_EQ(builtIn->getWidth(), 16);
    builtIn->release();
}

} // namespace
