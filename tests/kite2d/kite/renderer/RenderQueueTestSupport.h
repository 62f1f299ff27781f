#pragma once
// What the render-queue, atlas, stencil and buffer tests share: the
// Director's real Renderer with its GL buffers made, GL's viewport and the
// Director's projection set to a 2D orthographic view of the test window
// (one unit a pixel, origin bottom left), sprite-like quads that fill
// triangles commands, and solid textures made with plain GL calls.

#include "RendererTestEnvironment.h"

#include "kite/base/Color.h"
#include "kite/math/Mat4.h"
#include "kite/platform/GL.h"
#include "kite/renderer/TrianglesCommand.h"
#include "kite/renderer/V3F_C4B_T2F.h"

#include <string>
#include <vector>

namespace kite2d {
class GLProgramState;
class Renderer;
} // namespace kite2d

namespace kitetest {

class RenderQueueTest : public RendererTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A solid 1x1 RGBA texture (deleted in TearDown).
    GLuint solidTexture(const kite2d::Color4B& color);
    // Window size, in pixels and units.
    int width() const;
    int height() const;

    kite2d::Renderer* renderer = nullptr;

private:
    std::vector<GLuint> _textures;
};

// The shared program states of two built-in programs: vertex colour only,
// and texture times vertex colour (both take eye-space positions).
kite2d::GLProgramState* colorState();
kite2d::GLProgramState* textureState();

// A w x h rectangle at (x, y) in node space, in quad corner order, with its
// six indices, and the triangles command that draws it.
struct TestQuad {
    TestQuad(float x, float y, float w, float h, const kite2d::Color4B& color);
    kite2d::TrianglesCommand::Triangles triangles();
    // init with this quad's triangles, then addCommand.
    void add(kite2d::Renderer* renderer, float globalOrder, kite2d::GLProgramState* state, GLuint texture = 0,
             const kite2d::BlendFunc& blend = kite2d::BlendFunc::DISABLE,
             const kite2d::Mat4& mv = kite2d::Mat4::IDENTITY);

    kite2d::V3F_C4B_T2F verts[4];
    unsigned short indices[6] = {0, 1, 2, 3, 2, 1};
    kite2d::TrianglesCommand command;
};

// The GL calls of `names` in a log, one a line, for assertion messages.
std::string Lines(const std::vector<std::string>& calls);

// "glDrawElements(4, <count>, 5123, <offset>)" as the call log writes it.
std::string DrawElementsCall(int count, size_t byteOffset);

} // namespace kitetest
