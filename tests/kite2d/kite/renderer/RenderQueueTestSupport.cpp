/*
 * Brings GL, the Director's renderer and its matrices to one known 2D state before each test, and
 * checks for GL errors after it. Tests then build quads and solid textures with the helpers, queue
 * them on the renderer and compare the logged draw calls with the strings made here. A quad owns
 * the vertices, indices and command that the renderer is given by pointer, so it has to stay in
 * place until the render is done. Textures are recorded on creation and deleted at the end, after
 * the renderer has been cleaned.
 */
#include "RenderQueueTestSupport.h"

#include "kite/base/Director.h"
#include "kite/renderer/GLProgram.h"
#include "kite/renderer/GLProgramState.h"
#include "kite/renderer/GLStateCache.h"
#include "kite/renderer/Renderer.h"

#include "support/gl/GLCallLog.h"
#include "support/gl/GLTestContext.h"

namespace kitetest {

void RenderQueueTest::SetUp() {
    RendererTest::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so it has to be checked here.
    // The renderer then stays null, which TearDown allows for.
    if (HasFatalFailure())
        return;
    kite2d::Director* director = kite2d::Director::getInstance();
    renderer = director->getRenderer();
    ASSERT_NE(renderer, nullptr) << "the Director's renderer seam gives no Renderer";
    renderer->initGLView();
    renderer->clean();
    renderer->clearDrawStats();
    renderer->setDepthTest(false);

    glViewport(0, 0, width(), height());
    kite2d::Mat4 ortho;
    kite2d::Mat4::createOrthographicOffCenter(0, static_cast<float>(width()), 0, static_cast<float>(height()), -1024,
                                              1024, &ortho);
    director->loadProjectionMatrix(ortho, 0);
    director->loadIdentityMatrix(kite2d::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);

    glDisable(GL_STENCIL_TEST);
    // glClear obeys the stencil write mask, so all eight bits must be writable before the clear
    // below.
    glStencilMask(0xFF);
    glClearStencil(0);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    // The default state keeps depth writes off, which would leave the depth
    // buffer as the last test left it.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthMask(GL_FALSE);
    // Drains errors raised up to this point, so the check in TearDown sees only those of the test
    // itself.
    vltest::TakeGLErrors();
}

void RenderQueueTest::TearDown() {
    if (renderer)
        renderer->clean();
    // Textures were bound through the GL state cache, so they are deleted through it too. GL may
    // hand out a deleted name again, and a cache still holding it would be wrong about the
    // binding.
    for (GLuint name : _textures)
        kite2d::GL::deleteTexture(name);
    _textures.clear();
    EXPECT_EQ(vltest::TakeGLErrors(), "");
    RendererTest::TearDown();
}

GLuint RenderQueueTest::solidTexture(const kite2d::Color4B& color) {
    GLuint name = 0;
    glGenTextures(1, &name);
    kite2d::GL::bindTexture2D(name);
    const unsigned char pixel[4] = {color.r, color.g, color.b, color.a};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    // Nearest filtering uses no mipmaps, so the single level uploaded above is enough.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    _textures.push_back(name);
    return name;
}

int RenderQueueTest::width() const { return vltest::GLTestWidth(); }

int RenderQueueTest::height() const { return vltest::GLTestHeight(); }

kite2d::GLProgramState* colorState() {
    return kite2d::GLProgramState::getOrCreateWithGLProgramName(kite2d::GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP);
}

kite2d::GLProgramState* textureState() {
    return kite2d::GLProgramState::getOrCreateWithGLProgramName(
        kite2d::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
}

TestQuad::TestQuad(float x, float y, float w, float h, const kite2d::Color4B& color) {
    // Corners run top left, bottom left, top right, bottom right. For x = 8, y = 0 and a size of 6
    // they are (8, 6), (8, 0), (14, 6), (14, 0). The v coordinate is 0 at the top.
    const float xs[4] = {x, x, x + w, x + w};
    const float ys[4] = {y + h, y, y + h, y};
    const float us[4] = {0, 0, 1, 1};
    const float vs[4] = {0, 1, 0, 1};
    for (int i = 0; i < 4; ++i) {
        verts[i].vertices = kite2d::Vec3(xs[i], ys[i], 0);
        verts[i].colors = color;
        verts[i].texCoords = kite2d::Tex2F{us[i], vs[i]};
    }
}

// The result points into this object, so it is valid only while the quad exists and isn't moved.
kite2d::TrianglesCommand::Triangles TestQuad::triangles() {
    kite2d::TrianglesCommand::Triangles t;
    t.verts = verts;
    t.indices = indices;
    t.vertCount = 4;
    t.indexCount = 6;
    return t;
}

void TestQuad::add(kite2d::Renderer* renderer, float globalOrder, kite2d::GLProgramState* state, GLuint texture,
                   const kite2d::BlendFunc& blend, const kite2d::Mat4& mv) {
    // Each quad has one command, so adding it again before the render would overwrite the one
    // already queued.
    command.init(globalOrder, texture, state, blend, triangles(), mv);
    renderer->addCommand(&command);
}

std::string Lines(const std::vector<std::string>& calls) {
    std::string text;
    for (const std::string& call : calls)
        text += "  " + call + "\n";
    return text.empty() ? "  (none)\n" : text;
}

// The offset is in bytes: a draw that starts after six indices has offset 12.
std::string DrawElementsCall(int count, size_t byteOffset) {
    return byteOffset == 0 ? vltest::GLCall("glDrawElements", GL_TRIANGLES, count, GL_UNSIGNED_SHORT, nullptr)
                           : vltest::GLCall("glDrawElements", GL_TRIANGLES, count, GL_UNSIGNED_SHORT,
                                            reinterpret_cast<const void*>(byteOffset));
}

} // namespace kitetest
