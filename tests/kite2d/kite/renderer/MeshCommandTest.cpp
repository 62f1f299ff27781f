// Mesh commands in the render queue (their 3D list, the batching of equal
// material ids, the skip-batching form), passes with their vertex attribute
// bindings and a material given by the test, checked by GL call log and
// pixels.

#include "RenderQueueTestSupport.h"

#include "kite/2d/Node.h"
#include "kite/renderer/GLProgram.h"
#include "kite/renderer/GLProgramCache.h"
#include "kite/renderer/GLProgramState.h"
#include "kite/renderer/GLStateCache.h"
#include "kite/renderer/IndexBuffer.h"
#include "kite/renderer/MeshCommand.h"
#include "kite/renderer/MeshIndexData.h"
#include "kite/renderer/MeshMaterial.h"
#include "kite/renderer/Pass.h"
#include "kite/renderer/RenderState.h"
#include "kite/renderer/Renderer.h"
#include "kite/renderer/VertexAttribBinding.h"
#include "kite/renderer/VertexBuffer.h"

#include "support/gl/GLCallLog.h"
#include "support/gl/GLPixels.h"

#include <gtest/gtest.h>

#include <vector>

namespace kitetest {
namespace {

using kite2d::GLProgram;
using kite2d::GLProgramState;
using kite2d::IndexBuffer;
using kite2d::Mat4;
using kite2d::MeshCommand;
using kite2d::Pass;
using kite2d::RenderState;
using kite2d::VertexBuffer;
using vltest::Rgba;

// Bytes from one vertex to the next: three position floats (12), four colour bytes (4) and two
// texture floats (8) make 24. The attribute pointers, the vertex buffer and the mesh data must all
// agree with this layout.
constexpr int kStride = sizeof(kite2d::V3F_C4B_T2F);

// A quad's vertex and index buffers, and a program state of its own (the
// shared ones must keep no attribute pointers) that reads them.
struct MeshQuad {
    // Builds the 32 x 32 quad first, then uploads its four vertices and six indices. The buffer
    // pointers are not retained here, so a MeshQuad is meant for use within a single test.
    MeshQuad(float x, float y, const kite2d::Color4B& color) : quad(x, y, 32, 32, color) {
        vertices = VertexBuffer::create(kStride, 4);
        vertices->updateVertices(quad.verts, 4, 0);
        // Six 16-bit indices describe two triangles. The draw commands must match this with
        // GL_UNSIGNED_SHORT and a count of 6.
        indices = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, 6);
        indices->updateIndices(quad.indices, 6, 0);
    }
    TestQuad quad;
    VertexBuffer* vertices;
    IndexBuffer* indices;
};

// The colour program that applies the model-view (mesh vertices are not
// batched into eye space), in a state of its own.
GLProgramState* NewColorState() {
    return GLProgramState::create(
        kite2d::GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR));
}

// Points position and colour into an interleaved vertex buffer. The last argument of each pointer
// call is a byte offset into that buffer, not an address, so nullptr means offset 0.
GLProgramState* MeshState() {
    GLProgramState* state = NewColorState();
    state->setVertexAttribPointer(GLProgram::ATTRIBUTE_NAME_POSITION, 3, GL_FLOAT, GL_FALSE, kStride, nullptr);
    // Colour starts after the three position floats, 3 * 4 = 12 bytes in. GL_TRUE normalises the
    // bytes, so 255 reaches the shader as 1.0.
    state->setVertexAttribPointer(GLProgram::ATTRIBUTE_NAME_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                                  reinterpret_cast<GLvoid*>(12));
    return state;
}

class MeshCommandTest : public RenderQueueTest {};

// Two commands that differ only in their transform get equal material ids, so they share a vertex
// layout while each still issues its own draw.
TEST_F(MeshCommandTest, MeshesOfOneMaterialShareOneLayoutSetUp) {
    MeshQuad a(16, 16, kite2d::Color4B(255, 0, 0, 255));
    GLProgramState* state = MeshState();
    RenderState::StateBlock* block = RenderState::StateBlock::create();
    MeshCommand first, second, other;
    Mat4 right;
    // Moves the second copy 64 pixels right: the quad covers x 16 to 48, its copy 80 to 112, so
    // the centres read below are x = 32 and x = 96.
    Mat4::createTranslation(64, 0, 0, &right);
    first.init(0, 0, state, block, a.vertices->getVBO(), a.indices->getVBO(), GL_TRIANGLES, GL_UNSIGNED_SHORT, 6,
               Mat4::IDENTITY, 0);
    second.init(0, 0, state, block, a.vertices->getVBO(), a.indices->getVBO(), GL_TRIANGLES, GL_UNSIGNED_SHORT, 6,
                right, 0);
    EXPECT_TRUE(first.is3D()) << "mesh commands are 3D";
    // The transform is not among the inputs of the id, which is why both meshes get the same one.
    for (MeshCommand* c : {&first, &second})
        c->genMaterialID(0, state, a.vertices->getVBO(), a.indices->getVBO(), kite2d::BlendFunc::DISABLE);
    EXPECT_EQ(first.getMaterialID(), second.getMaterialID());
    // This command is never initialised or queued; it exists to show that changing just the blend
    // function changes the id.
    other.genMaterialID(0, state, a.vertices->getVBO(), a.indices->getVBO(), kite2d::BlendFunc::ADDITIVE);
    EXPECT_NE(other.getMaterialID(), first.getMaterialID());

    vltest::GLCallLog log;
    // The queue is handed addresses of stack objects, so render() has to run before the commands
    // go out of scope.
    renderer->addCommand(&first);
    renderer->addCommand(&second);
    renderer->render();
    EXPECT_EQ(log.CallsOf({"glDrawElements"}),
              (std::vector<std::string>{DrawElementsCall(6, 0), DrawElementsCall(6, 0)}));
    EXPECT_EQ(log.Count("glGenVertexArrays"), 1u) << "the second mesh reuses the first one's layout\n" << log.Dump();
    EXPECT_EQ(vltest::ReadPixel(32, 32), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(vltest::ReadPixel(96, 32), (Rgba{255, 0, 0, 255}));
    // Sharing the layout does not merge the draws: two meshes still count as two batches.
    EXPECT_EQ(renderer->getDrawnBatches(), 2);
    // Starts at -1 so that a query that wrote nothing could not pass for the expected 0.
    GLint vao = -1;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
    EXPECT_EQ(vao, 0) << "the end of the list closed the mesh run";
}

// The quad covers 100 to 132 on both axes, so (116, 116) is its centre. No vertex array object may
// be generated on this path.
TEST_F(MeshCommandTest, SkipBatchingMeshDrawsOnItsOwn) {
    MeshQuad a(100, 100, kite2d::Color4B(0, 0, 255, 255));
    GLProgramState* state = MeshState();
    MeshCommand command;
    command.init(0, 0, state, nullptr, a.vertices->getVBO(), a.indices->getVBO(), GL_TRIANGLES, GL_UNSIGNED_SHORT, 6,
                 Mat4::IDENTITY, 0);
    command.setSkipBatching(true);
    vltest::GLCallLog log;
    renderer->addCommand(&command);
    renderer->render();
    EXPECT_EQ(log.Count("glGenVertexArrays"), 0u);
    EXPECT_EQ(log.Count("glDrawElements"), 1u);
    EXPECT_EQ(vltest::ReadPixel(116, 116), (Rgba{0, 0, 255, 255}));
    // Turning the arrays off through the cache keeps its mask in step with GL; a direct GL call
    // would leave the cache believing they were still on.
    kite2d::GL::enableVertexAttribs(0);
}

// A material as mesh-drawing code would supply it: the root of the passes'
// chain, with its passes and its node.
class TestMaterial : public RenderState, public kite2d::MeshMaterial {
public:
    // A null parent makes this the top of the chain: the fixture's technique is initialised with
    // the material, and passes are created with the technique.
    TestMaterial() { init(nullptr); }
    const std::vector<Pass*>& getPasses() const override { return passes; }
    kite2d::Node* getTarget() const override { return target; }

    // Both members are plain pointers that hold no reference, so whoever sets them must keep the
    // objects alive while the material is drawn.
    std::vector<Pass*> passes;
    kite2d::Node* target = nullptr;
};

class PassTest : public RenderQueueTest {
protected:
    void SetUp() override {
        RenderQueueTest::SetUp();
        material = new TestMaterial();
        technique = new RenderState();
        technique->init(material);
    }
    // Undoes SetUp in reverse: the technique goes before the material it was initialised with, and
    // the base fixture is torn down last.
    void TearDown() override {
        technique->release();
        material->release();
        RenderQueueTest::TearDown();
    }
    TestMaterial* material = nullptr;
    RenderState* technique = nullptr;
};

// Each entry gives component count, type, attribute and size in bytes. The sizes 12 + 4 + 8 add up
// to the 24 of kStride.
kite2d::MeshIndexData* MeshDataOf(const MeshQuad& q) {
    return kite2d::MeshIndexData::create(q.vertices, q.indices,
                                         {{3, GL_FLOAT, GLProgram::VERTEX_ATTRIB_POSITION, 12},
                                          {4, GL_UNSIGNED_BYTE, GLProgram::VERTEX_ATTRIB_COLOR, 4},
                                          {2, GL_FLOAT, GLProgram::VERTEX_ATTRIB_TEX_COORD, 8}});
}

TEST_F(PassTest, BindingIsSharedForTheSameMeshAndState) {
    MeshQuad q(0, 0, kite2d::Color4B::WHITE);
    kite2d::MeshIndexData* mesh = MeshDataOf(q);
    GLProgramState* state = NewColorState();
    auto* first = kite2d::VertexAttribBinding::create(mesh, state);
    auto* again = kite2d::VertexAttribBinding::create(mesh, state);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, again);
    // The colour program has a_position and a_color: bits 0 and 1. Its
    // texture coordinates have no attribute there and are left out.
    EXPECT_EQ(first->getVertexAttribsFlags(), 3u);
    EXPECT_NE(first->getVertexAttribValue("a_color"), nullptr);
    EXPECT_EQ(first->getVertexAttribValue("a_texCoord"), nullptr);
    // The same mesh with a fresh program state gets a different binding, so the mesh alone does
    // not decide the sharing.
    EXPECT_NE(kite2d::VertexAttribBinding::create(mesh, NewColorState()), first);
    EXPECT_EQ(kite2d::VertexAttribBinding::create(nullptr, state), nullptr);
}

// Draws one quad through a mesh command whose material has one pass.
void DrawWithPass(kite2d::Renderer* renderer, TestMaterial* material, Pass* pass, const MeshQuad& q) {
    // Replaces the list left by any earlier call; the pointer stays in the material after this
    // function returns.
    material->passes = {pass};
    MeshCommand command;
    command.init(0, material, q.vertices->getVBO(), q.indices->getVBO(), GL_TRIANGLES, GL_UNSIGNED_SHORT, 6,
                 Mat4::IDENTITY, 0);
    // Rendering happens before returning because the queued command lives on this stack frame.
    renderer->addCommand(&command);
    renderer->render();
}

TEST_F(PassTest, PassDrawsItsMeshThroughItsBinding) {
    MeshQuad q(40, 40, kite2d::Color4B(0, 255, 0, 255));
    GLProgramState* state = NewColorState();
    Pass* pass = Pass::createWithGLProgramState(technique, state);
    ASSERT_NE(pass, nullptr);
    pass->setVertexAttribBinding(kite2d::VertexAttribBinding::create(MeshDataOf(q), state));
    // With this set-up only the program name varies the hash. For program 3, 3 ^ 0xFFFFFFFF is
    // 0xFFFFFFFC, and the second XOR gives 0xEDCBA984.
    EXPECT_EQ(pass->getHash(), state->getGLProgram()->getProgram() ^ 0xFFFFFFFFu ^ 0x12345678u);
    vltest::GLCallLog log;
    DrawWithPass(renderer, material, pass, q);
    EXPECT_EQ(log.Count("glDrawElements"), 1u) << log.Dump();
    EXPECT_EQ(vltest::ReadPixel(56, 56), (Rgba{0, 255, 0, 255}));
}

// A node holding a program state (retained, as a node holds it).
class NodeWithState : public kite2d::Node {
public:
    explicit NodeWithState(GLProgramState* state) {
        state->retain();
        _glProgramState = state;
    }
    // Balances the retain in the constructor. The pointer is cleared because the base destructor
    // runs next and must not find a reference already given up.
    ~NodeWithState() override {
        _glProgramState->release();
        _glProgramState = nullptr;
    }
};

TEST_F(PassTest, PassWithoutProgramStateUsesItsTargetNodes) {
    MeshQuad q(140, 40, kite2d::Color4B(255, 0, 255, 255));
    GLProgramState* state = NewColorState();
    auto* node = new NodeWithState(state);
    // Hands the reference from new to the autorelease pool, so the test has no release of its own
    // to make.
    node->autorelease();
    material->target = node;
    // This pass is given no program state; it can reach the node's through the technique and the
    // material, whose target was set just above.
    Pass* pass = Pass::create(technique);
    EXPECT_EQ(pass->getTarget(), node);
    pass->setVertexAttribBinding(kite2d::VertexAttribBinding::create(MeshDataOf(q), state));
    DrawWithPass(renderer, material, pass, q);
    EXPECT_EQ(vltest::ReadPixel(156, 56), (Rgba{255, 0, 255, 255}));
    // Drops the pointer so that the material does not outlive the node while still referring to
    // it.
    material->target = nullptr;
}

TEST_F(PassTest, CloneKeepsTheRenderStateAndTheBinding) {
    GLProgramState* state = NewColorState();
    Pass* pass = Pass::createWithGLProgramState(technique, state);
    // Changes a setting before cloning, so that the copy has something to prove it carried over.
    pass->getStateBlock()->setCullFace(true);
    MeshQuad q(0, 0, kite2d::Color4B::WHITE);
    auto* binding = kite2d::VertexAttribBinding::create(MeshDataOf(q), state);
    pass->setVertexAttribBinding(binding);
    Pass* copy = pass->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->getStateBlock()->getCullFace());
    EXPECT_EQ(copy->getVertexAttributeBinding(), binding);
    // The clone shares the binding object but gets its own program state, which still refers to
    // the same GL program.
    EXPECT_NE(copy->getGLProgramState(), state) << "the program state is cloned";
    EXPECT_EQ(copy->getGLProgramState()->getGLProgram(), state->getGLProgram());
}

} // namespace
} // namespace kitetest
