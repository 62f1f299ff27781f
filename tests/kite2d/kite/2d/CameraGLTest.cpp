// On Mesa under a private Xvfb: a node that queues a triangles command
// draws, through the scene's default 2D camera, an uploaded picture at the
// place and scale its transform gives it. The picture is a PNG written by
// Pillow and read by the engine's Image.
//
// The renderer and its commands are not part of the engine yet, so the
// command is a test-local one (a quad of position, colour and texture
// coordinate vertices with six indices, made the way a sprite makes its quad:
// the node's corners through its model-view transform) and the "renderer"
// here queues such commands and draws them with the projection the camera
// loaded into the Director's projection stack, through fixed-function GL.
//
// Also: a camera's default viewport and its frame buffer with a viewport
// fraction, drawn into and read back.

#include "kite/2d/Camera.h"
#include "kite/2d/Scene.h"
#include "kite/platform/DefaultViewport.h"
#include "kite/platform/GL.h"
#include "kite/platform/Image.h"
#include "kite/renderer/FrameBuffer.h"
#include "kite/renderer/GLStateCache.h"
#include "kite/renderer/RenderTarget.h"

#include "NodeTestSupport.h"
#include "support/common/RunCommand.h"
#include "support/common/TempDir.h"
#include "support/gl/GLPixels.h"
#include "support/gl/GLTestContext.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace kite2d;
using namespace nodetest;
using kite2d::experimental::FrameBuffer;
using kite2d::experimental::RenderTarget;
using kite2d::experimental::Viewport;
using vltest::Rgba;

namespace {

struct Vertex {
    float x, y, z;
    uint8_t r, g, b, a;
    float u, v;
};

struct TrianglesCommand {
    GLuint texture = 0;
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
};

// Queues commands during the visit; render() draws and forgets them.
class RecordingRenderer {
public:
    void addCommand(const TrianglesCommand& command) { queue.push_back(command); }

    void render(const Mat4& projection) {
        // Fixed-function drawing: no program (told to the engine's state
        // cache, which the frame buffer's work goes through too).
        GL::useProgram(0);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(projection.m);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        for (const TrianglesCommand& command : queue) {
            GL::bindTexture2D(command.texture);
            glBegin(GL_TRIANGLES);
            for (uint16_t index : command.indices) {
                const Vertex& v = command.vertices[index];
                glColor4ub(v.r, v.g, v.b, v.a);
                glTexCoord2f(v.u, v.v);
                glVertex3f(v.x, v.y, v.z);
            }
            glEnd();
        }
        glDisable(GL_TEXTURE_2D);
        rendered += queue.size();
        queue.clear();
    }

    std::vector<TrianglesCommand> queue;
    size_t rendered = 0;
};

// A picture node: its content is the texture's size in points; its draw
// puts the four corners through the model-view transform and queues them
// (top-left, bottom-left, top-right, bottom-right; the texture's first row
// at the top).
class PictureNode : public Node {
public:
    PictureNode(RecordingRenderer& queue, GLuint texture, const Size& size) : _queue(queue), _texture(texture) {
        setContentSize(size);
    }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override {
        seenRenderer = renderer;
        seenFlags = flags;
        const Size& size = getContentSize();
        const Color3B& colour = getDisplayedColor();
        const uint8_t alpha = getDisplayedOpacity();
        TrianglesCommand command;
        command.texture = _texture;
        const float corners[4][4] = {
            {0, size.height, 0, 0}, {0, 0, 0, 1}, {size.width, size.height, 1, 0}, {size.width, 0, 1, 1}};
        for (const auto& corner : corners) {
            Vec3 p;
            transform.transformVector(corner[0], corner[1], 0, 1, &p);
            command.vertices.push_back({p.x, p.y, p.z, colour.r, colour.g, colour.b, alpha, corner[2], corner[3]});
        }
        command.indices = {0, 1, 2, 3, 2, 1};
        _queue.addCommand(command);
    }

    Renderer* seenRenderer = nullptr;
    uint32_t seenFlags = 0;

private:
    RecordingRenderer& _queue;
    GLuint _texture;
};

constexpr int kWindow = 256;

class CameraGLTest : public DirectorTest {
protected:
    CameraGLTest() { viewSize = Size(kWindow, kWindow); }

    void SetUp() override {
        std::string why;
        ASSERT_TRUE(vltest::EnsureGLContext(&why, {kWindow, kWindow})) << why;
        DirectorTest::SetUp();
        director->setProjection(Director::Projection::_2D);
        // What the GL view does when the projection sets its viewport.
        setDefaultViewport({0, 0, static_cast<float>(kWindow), static_cast<float>(kWindow)});
        vltest::TakeGLErrors();
    }

    void TearDown() override {
        if (texture)
            glDeleteTextures(1, &texture);
        DirectorTest::TearDown();
    }

    // A 16 x 8 PNG in four quadrants, top-left red, top-right green,
    // bottom-left blue, bottom-right white, uploaded as a GL texture.
    void uploadPicture() {
        const std::string path = dir.File("quadrants.png");
        const std::string script =
            "from PIL import Image\n"
            "im = Image.new('RGBA', (16, 8))\n"
            "for y in range(8):\n"
            "    for x in range(16):\n"
            "        im.putpixel((x, y), [(255,0,0,255),(0,255,0,255),(0,0,255,255),(255,255,255,255)]"
            "[(y >= 4) * 2 + (x >= 8)])\n"
            "im.save('" +
            path + "')\n";
        const std::string command = std::string(vltest::kSystemPython) + " -c \"" + script + "\" 2>&1";
        std::string output;
        ASSERT_TRUE(vltest::RunCommand(command, &output)) << output;
        Image image;
        ASSERT_TRUE(image.initWithImageFile(path));
        ASSERT_EQ(image.getWidth(), 16);
        ASSERT_EQ(image.getHeight(), 8);
        ASSERT_EQ(image.getDataLen(), 16 * 8 * 4);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 16, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.getData());
        ASSERT_EQ(vltest::TakeGLErrors(), "");
    }

    // What the scene's render does on a drawn frame, camera by camera.
    void renderScene(Scene* scene, Renderer* handle) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        const Mat4 sceneTransform = scene->getNodeToParentTransform();
        for (Camera* camera : scene->getCameras()) {
            if (!camera->isVisible())
                continue;
            Camera::_visitingCamera = camera;
            director->pushProjectionMatrix(0);
            director->loadProjectionMatrix(camera->getViewProjectionMatrix(), 0);
            camera->apply();
            scene->visit(handle, sceneTransform, 0);
            renderer.render(director->getProjectionMatrix(0));
            camera->restore();
            director->popProjectionMatrix(0);
        }
        Camera::_visitingCamera = nullptr;
        glFinish();
    }

    vltest::TempDir dir{"kite-camera-gl"};
    RecordingRenderer renderer;
    GLuint texture = 0;
};

TEST_F(CameraGLTest, ANodesTrianglesShowThePictureAtItsPlaceAndScale) {
    uploadPicture();
    Owned<Scene> scene(new Scene());
    Camera* camera = scene->getDefaultCamera();
    Owned<PictureNode> picture(new PictureNode(renderer, texture, Size(16, 8)));
    picture->setAnchorPoint(Vec2(0.5f, 0.5f));
    picture->setPosition(100, 80);
    picture->setScale(2, 3);
    scene->addChild(picture.get());
    scene->onEnter();
    ASSERT_EQ(scene->getCameras(), std::vector<Camera*>{camera});

    setDrawing(true);
    Renderer* const handle = reinterpret_cast<Renderer*>(0x7e57);
    renderScene(scene.get(), handle);
    EXPECT_EQ(renderer.rendered, 1u);
    EXPECT_EQ(picture->seenRenderer, handle);
    EXPECT_EQ(vltest::TakeGLErrors(), "");

    // 16 x 8 points scaled (2, 3) about the centre at (100, 80): x 84..115,
    // y 68..91 in window pixels; each quadrant 16 x 12.
    const vltest::PixelBlock block = vltest::ReadPixels(0, 0, kWindow, kWindow);
    if (const char* dump = std::getenv("VL_SAVE_PICTURES"))
        vltest::SavePNG(block, std::string(dump) + "/camera_gl_picture.png");
    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
    const Rgba black{0, 0, 0, 255};
    struct Area {
        const char* what;
        int x0, y0, x1, y1; // inclusive window pixels
        Rgba colour;
    };
    const Area areas[] = {
        {"top left: red", 84, 80, 99, 91, red},      {"top right: green", 100, 80, 115, 91, green},
        {"bottom left: blue", 84, 68, 99, 79, blue}, {"bottom right: white", 100, 68, 115, 79, white},
        {"left of it", 83, 68, 83, 91, black},       {"right of it", 116, 68, 116, 91, black},
        {"below it", 84, 67, 115, 67, black},        {"above it", 84, 92, 115, 92, black},
    };
    for (const Area& area : areas) {
        int wrong = 0;
        Rgba first;
        for (int y = area.y0; y <= area.y1; ++y)
            for (int x = area.x0; x <= area.x1; ++x)
                if (block.at(x, y) != area.colour && wrong++ == 0)
                    first = block.at(x, y);
        EXPECT_EQ(wrong, 0) << area.what << ": first wrong pixel " << first << ", expected " << area.colour;
    }
    EXPECT_EQ(vltest::CountDifferent(block, black, 0), 32u * 24u) << "nothing drawn elsewhere";
    scene->onExit();
}

TEST_F(CameraGLTest, AParentsTransformAndColourReachThePicture) {
    uploadPicture();
    Owned<Scene> scene(new Scene());
    Owned<RecordingNode> layer(newNode("layer"));
    layer->setPosition(40, 30);
    layer->setCascadeColorEnabled(true);
    layer->setColor(Color3B(255, 128, 255));
    scene->addChild(layer.get());
    Owned<PictureNode> picture(new PictureNode(renderer, texture, Size(16, 8)));
    picture->setRotation(90);
    layer->addChild(picture.get());
    scene->onEnter();

    setDrawing(true);
    renderScene(scene.get(), nullptr);
    // Turned a quarter clockwise about its bottom-left corner at (40, 30):
    // node (x, y) lands on (40 + y, 30 - x), so the picture covers x 40..47,
    // y 14..29 with its top edge facing right. The layer's colour (255, 128,
    // 255) cascades into the vertices and tints each quadrant.
    struct Probe {
        int x, y;
        Rgba colour;
        const char* what;
    };
    const Probe probes[] = {
        {46, 28, {255, 0, 0, 255}, "red quadrant"},  {46, 15, {0, 128, 0, 255}, "green quadrant"},
        {41, 28, {0, 0, 255, 255}, "blue quadrant"}, {41, 15, {255, 128, 255, 255}, "white quadrant"},
        {39, 20, {0, 0, 0, 255}, "left of it"},      {48, 20, {0, 0, 0, 255}, "right of it"},
        {44, 30, {0, 0, 0, 255}, "above it"},        {44, 13, {0, 0, 0, 255}, "below it"},
    };
    for (const Probe& probe : probes)
        EXPECT_TRUE(vltest::Near(vltest::ReadPixel(probe.x, probe.y), probe.colour, 1))
            << probe.what << ": " << vltest::ReadPixel(probe.x, probe.y) << ", expected " << probe.colour;
    scene->onExit();
}

class SceneWithFlag : public Scene {
public:
    bool orderDirty() const { return _cameraOrderDirty; }
};

std::vector<int> glViewportNow() {
    GLint v[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, v);
    return {v[0], v[1], v[2], v[3]};
}

GLint boundFramebuffer() {
    GLint fbo = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    return fbo;
}

TEST_F(CameraGLTest, WithoutAFrameBufferTheCameraTakesTheDefaultViewportAndGivesItBack) {
    Owned<Camera> camera(retained(Camera::create()));
    // The GL view's store and the cameras' viewport are one.
    setDefaultViewport({10.7f, 20.2f, 100.9f, 50.5f});
    EXPECT_FLOAT_EQ(Camera::getDefaultViewport()._width, 100.9f);
    glViewport(1, 2, 3, 4);
    camera->apply();
    EXPECT_EQ(glViewportNow(), (std::vector<int>{10, 20, 100, 50})) << "each value truncated";
    camera->restore();
    EXPECT_EQ(glViewportNow(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(vltest::TakeGLErrors(), "");
}

TEST_F(CameraGLTest, ACameraDrawsIntoItsFrameBufferWithinItsViewport) {
    uploadPicture();
    Owned<SceneWithFlag> scene(new SceneWithFlag());
    Owned<Camera> camera(retained(Camera::createOrthographic(128, 64, -1, 1)));
    camera->setDepth(2);
    scene->addChild(camera.get());
    scene->onEnter();
    scene->getCameras();

    Owned<FrameBuffer> frameBuffer(retained(FrameBuffer::create(3, 128, 64)));
    frameBuffer->attachRenderTarget(RenderTarget::create(128, 64));
    camera->setFrameBufferObject(frameBuffer.get());
    EXPECT_EQ(frameBuffer->getReferenceCount(), 3u) << "the camera holds it (and the pool)";
    EXPECT_EQ(camera->getRenderOrder(), 3 * 256 + 2);
    EXPECT_TRUE(scene->orderDirty());
    scene->getCameras();
    camera->setFrameBufferObject(frameBuffer.get());
    EXPECT_TRUE(scene->orderDirty()) << "marked also when unchanged";
    camera->setViewport(Viewport(0.5f, 0, 0.5f, 1));

    // The picture fills the camera's whole space, 128 x 64 points...
    Owned<PictureNode> picture(new PictureNode(renderer, texture, Size(16, 8)));
    picture->setScale(8);
    scene->addChild(picture.get());

    glViewport(0, 0, kWindow, kWindow);
    setDrawing(true);
    Camera::_visitingCamera = camera.get();
    director->pushProjectionMatrix(0);
    director->loadProjectionMatrix(camera->getViewProjectionMatrix(), 0);
    camera->apply();
    EXPECT_EQ(boundFramebuffer(), static_cast<GLint>(frameBuffer->getFBO()));
    EXPECT_EQ(glViewportNow(), (std::vector<int>{64, 0, 64, 64}));
    glViewport(0, 0, 128, 64);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport(64, 0, 64, 64);
    scene->visit(nullptr, scene->getNodeToParentTransform(), 0);
    renderer.render(director->getProjectionMatrix(0));
    glFinish();
    // ...so in the frame buffer it lands squeezed into the right half.
    const vltest::PixelBlock block = vltest::ReadPixels(0, 0, 128, 64);
    if (const char* dump = std::getenv("VL_SAVE_PICTURES"))
        vltest::SavePNG(block, std::string(dump) + "/camera_gl_framebuffer.png");
    camera->restore();
    director->popProjectionMatrix(0);
    Camera::_visitingCamera = nullptr;
    EXPECT_EQ(boundFramebuffer(), 0);
    EXPECT_EQ(glViewportNow(), (std::vector<int>{0, 0, kWindow, kWindow}));
    EXPECT_EQ(vltest::TakeGLErrors(), "");

    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
    EXPECT_EQ(block.at(70, 60), red);
    EXPECT_EQ(block.at(120, 60), green);
    EXPECT_EQ(block.at(70, 4), blue);
    EXPECT_EQ(block.at(120, 4), white);
    int leftHalf = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            leftHalf += block.at(x, y) != Rgba{0, 0, 0, 255};
    EXPECT_EQ(leftHalf, 0) << "the left half stays clear";
    scene->onExit();
}

} // namespace
