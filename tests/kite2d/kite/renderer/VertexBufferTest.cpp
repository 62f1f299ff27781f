// Vertex and index buffers (sizes, clamped updates read back from GL),
// vertex data streams (which attribute arrays use() enables, how often it
// binds a shared buffer), primitives and primitive commands drawn through
// the renderer, checked by GL call log and pixels.

#include "RenderQueueTestSupport.h"

#include "kite/renderer/GLProgram.h"
#include "kite/renderer/GLProgramState.h"
#include "kite/renderer/IndexBuffer.h"
#include "kite/renderer/Primitive.h"
#include "kite/renderer/PrimitiveCommand.h"
#include "kite/renderer/Renderer.h"
#include "kite/renderer/VertexBuffer.h"
#include "kite/renderer/VertexData.h"

#include "support/gl/GLCallLog.h"
#include "support/gl/GLPixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace kitetest {
namespace {

using kite2d::IndexBuffer;
using kite2d::Primitive;
using kite2d::VertexBuffer;
using kite2d::VertexData;
using kite2d::VertexStreamAttribute;
using vltest::Rgba;

// Reads the first count ints from the start of the buffer, which must hold at least count * 4
// bytes. The target is left unbound, so whatever was bound there before has to be bound again.
std::vector<int32_t> ReadBack(GLenum target, GLuint buffer, size_t count) {
    std::vector<int32_t> values(count);
    glBindBuffer(target, buffer);
    glGetBufferSubData(target, 0, static_cast<GLsizeiptr>(count * sizeof(int32_t)), values.data());
    glBindBuffer(target, 0);
    return values;
}

class VertexBufferTest : public RenderQueueTest {};

TEST_F(VertexBufferTest, SizesOfZeroOrBelowAreRefused) {
    EXPECT_EQ(VertexBuffer::create(0, 10, GL_STATIC_DRAW), nullptr);
    EXPECT_EQ(VertexBuffer::create(4, 0, GL_STATIC_DRAW), nullptr);
    EXPECT_EQ(VertexBuffer::create(-4, 10, GL_STATIC_DRAW), nullptr);
    // Either factor is valid alone, but the product is 2 to the power of 32, which would wrap to 0
    // in 32 bits; the check has to happen before the multiplication is trusted.
    EXPECT_EQ(VertexBuffer::create(1 << 16, 1 << 16, GL_STATIC_DRAW), nullptr) << "the byte size overflows an int";
    EXPECT_EQ(IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, 0), nullptr);
    EXPECT_EQ(IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_UINT_32, -3), nullptr);

    VertexBuffer* vb = VertexBuffer::create(12, 10, GL_DYNAMIC_DRAW);
    ASSERT_NE(vb, nullptr);
    EXPECT_EQ(vb->getSize(), 120);
    EXPECT_TRUE(glIsBuffer(vb->getVBO()));
    // GL's own record of the size is read before any update, which shows that create() already
    // allocates the full 12 * 10 bytes.
    GLint size = 0;
    glBindBuffer(GL_ARRAY_BUFFER, vb->getVBO());
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_EQ(size, 120);
    IndexBuffer* ib = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_UINT_32, 6);
    ASSERT_NE(ib, nullptr);
    EXPECT_EQ(ib->getSizePerIndex(), 4);
    EXPECT_EQ(ib->getSize(), 24);
}

TEST_F(VertexBufferTest, UpdatesAreClampedToTheBuffer) {
    // 4-byte vertices hold one int each, so read-backs show what was written.
    VertexBuffer* vb = VertexBuffer::create(4, 10, GL_DYNAMIC_DRAW);
    // A buffer's contents are undefined until written, so it is filled with zeros to make the
    // untouched elements comparable.
    std::vector<int32_t> zeros(10, 0);
    ASSERT_TRUE(vb->updateVertices(zeros.data(), 10, 0));
    std::vector<int32_t> eight(8);
    std::iota(eight.begin(), eight.end(), 1);
    EXPECT_TRUE(vb->updateVertices(eight.data(), 8, 6)) << "8 at 6 of 10 writes 4";
    EXPECT_EQ(ReadBack(GL_ARRAY_BUFFER, vb->getVBO(), 10), (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 1, 2, 3, 4}));
    // Only the position is clamped, not the count: both values are written, at 0 and 1.
    EXPECT_TRUE(vb->updateVertices(eight.data(), 2, -5)) << "a negative begin counts as 0";
    EXPECT_EQ(ReadBack(GL_ARRAY_BUFFER, vb->getVBO(), 2), (std::vector<int32_t>{1, 2}));
    EXPECT_FALSE(vb->updateVertices(eight.data(), 1, 10)) << "nothing left to write at the end";
    EXPECT_FALSE(vb->updateVertices(nullptr, 1, 0));
    EXPECT_FALSE(vb->updateVertices(eight.data(), 0, 0));

    IndexBuffer* ib = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_UINT_32, 4);
    const int32_t values[6] = {9, 8, 7, 6, 5, 4};
    // Six indices at 1 of 4 are cut to three, so 9, 8, 7 land at 1 to 3. Index 0 was never written
    // and its value is undefined, which is why the checks read elements 1 and 3.
    EXPECT_TRUE(ib->updateIndices(values, 6, 1));
    EXPECT_EQ(ReadBack(GL_ELEMENT_ARRAY_BUFFER, ib->getVBO(), 4)[1], 9);
    EXPECT_EQ(ReadBack(GL_ELEMENT_ARRAY_BUFFER, ib->getVBO(), 4)[3], 7);
    EXPECT_FALSE(ib->updateIndices(values, 1, 4));
}

TEST_F(VertexBufferTest, SetStreamTwiceKeepsOneStreamAndReleasesTheFirstBuffer) {
    VertexData* data = VertexData::create();
    VertexBuffer* first = VertexBuffer::create(24, 4);
    VertexBuffer* second = VertexBuffer::create(24, 4);
    // Keeps the first buffer alive after the vertex data lets go of it, so its count can still be
    // read. The counts are then compared with a baseline, not with fixed numbers.
    first->retain();
    const auto before = first->getReferenceCount();
    ASSERT_TRUE(data->setStream(first, VertexStreamAttribute(0, 0, GL_FLOAT, 3)));
    EXPECT_EQ(first->getReferenceCount(), before + 1);
    // Both streams name attribute 0, and the attribute index is the key: the second replaces the
    // first instead of adding a stream.
    ASSERT_TRUE(data->setStream(second, VertexStreamAttribute(0, 0, GL_FLOAT, 3)));
    EXPECT_EQ(first->getReferenceCount(), before) << "the replaced stream's buffer was released";
    EXPECT_EQ(data->getVertexStreamCount(), 1);
    EXPECT_EQ(data->getStreamBuffer(0), second);
    EXPECT_FALSE(data->setStream(nullptr, VertexStreamAttribute(0, 1, GL_FLOAT, 3)));
    // The attribute arrays in use run from 0 to 15, so 16 is the first index past the end.
    EXPECT_FALSE(data->setStream(first, VertexStreamAttribute(0, 16, GL_FLOAT, 3))) << "no attribute array 16";
    // Stream 5 was never set; removing it must do nothing.
    data->removeStream(5);
    data->removeStream(0);
    EXPECT_EQ(data->getVertexStreamCount(), 0);
    first->release();
}

TEST_F(VertexBufferTest, UseEnablesTheStreamsArraysAndBindsASharedBufferOnce) {
    VertexData* data = VertexData::create();
    VertexBuffer* buffer = VertexBuffer::create(24, 4);
    data->setStream(buffer, VertexStreamAttribute(0, 0, GL_FLOAT, 3));
    // One 24-byte vertex holds both: three floats in bytes 0 to 11 and two in bytes 16 to 23.
    // Attribute 1 is skipped on purpose, so enabling a plain range from 0 to 2 would be noticed.
    data->setStream(buffer, VertexStreamAttribute(16, 2, GL_FLOAT, 2));
    // The log starts after the setup, so the calls that created the buffer are not in it.
    vltest::GLCallLog log;
    data->use();
    // The exact list also says that nothing is disabled.
    EXPECT_EQ(log.CallsOf({"glEnableVertexAttribArray", "glDisableVertexAttribArray"}),
              (std::vector<std::string>{vltest::GLCall("glEnableVertexAttribArray", 0u),
                                        vltest::GLCall("glEnableVertexAttribArray", 2u)}))
        << log.Dump();
    EXPECT_EQ(log.CallsOf({"glBindBuffer"}),
              std::vector<std::string>{vltest::GLCall("glBindBuffer", GL_ARRAY_BUFFER, buffer->getVBO())});
    EXPECT_EQ(log.Count("glVertexAttribPointer"), 2u);
    // The log shows that use() binds the buffer and does not unbind it, so the test does.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// A primitive of two triangles (a quad over x 64..128, y 64..128) in a
// vertex buffer of the batching layout.
struct QuadPrimitive {
    explicit QuadPrimitive(bool indexed, const kite2d::Color4B& color) : quad(64, 64, 64, 64, color) {
        // Without indices the two triangles cannot share corners, so the quad needs 6 vertices
        // instead of 4.
        vertices = VertexBuffer::create(24, indexed ? 4 : 6);
        data = VertexData::create();
        data->setStream(vertices, VertexStreamAttribute(0, kite2d::GLProgram::VERTEX_ATTRIB_POSITION, GL_FLOAT, 3));
        // The colour follows the 12 bytes of position. It is normalized, so that a byte of 255
        // reaches the shader as 1.0.
        data->setStream(vertices,
                        VertexStreamAttribute(12, kite2d::GLProgram::VERTEX_ATTRIB_COLOR, GL_UNSIGNED_BYTE, 4, true));
        if (indexed) {
            vertices->updateVertices(quad.verts, 4, 0);
            indices = IndexBuffer::create(IndexBuffer::IndexType::INDEX_TYPE_SHORT_16, 6);
            indices->updateIndices(quad.indices, 6, 0);
        } else {
            kite2d::V3F_C4B_T2F unrolled[6];
            for (int i = 0; i < 6; ++i)
                unrolled[i] = quad.verts[quad.indices[i]];
            vertices->updateVertices(unrolled, 6, 0);
        }
        // indices is still null in the unindexed form, and that is what makes the primitive draw
        // with glDrawArrays.
        primitive = Primitive::create(data, indices, GL_TRIANGLES);
    }
    TestQuad quad;
    VertexBuffer* vertices = nullptr;
    IndexBuffer* indices = nullptr;
    VertexData* data = nullptr;
    Primitive* primitive = nullptr;
};

struct PrimitiveCase {
    const char* name;
    bool indexed;
    int start;
    // Vertices for the array form, indices for the indexed one.
    int count;
    std::string expectedDraw;
    bool fillsQuad;
};

class PrimitiveDrawTest : public VertexBufferTest, public ::testing::WithParamInterface<PrimitiveCase> {};

TEST_P(PrimitiveDrawTest, PrimitiveCommandDrawsInTheQueue) {
    const PrimitiveCase& c = GetParam();
    QuadPrimitive shape(c.indexed, kite2d::Color4B(0, 255, 0, 255));
    ASSERT_NE(shape.primitive, nullptr);
    shape.primitive->setStart(c.start);
    shape.primitive->setCount(c.count);
    kite2d::PrimitiveCommand command;
    command.init(0, 0, colorState(), kite2d::BlendFunc::DISABLE, shape.primitive, kite2d::Mat4::IDENTITY);

    vltest::GLCallLog log;
    renderer->addCommand(&command);
    renderer->render();
    EXPECT_EQ(log.CallsOf({"glDrawArrays", "glDrawElements"}), std::vector<std::string>{c.expectedDraw});
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    // The renderer counts what is drawn, not what is stored: the indexed quad reports 6 although
    // its buffer holds 4 vertices.
    EXPECT_EQ(renderer->getDrawnVertices(), c.count);
    EXPECT_EQ(vltest::ReadPixel(70, 120), (Rgba{0, 255, 0, 255})) << "the first triangle (top left)";
    // The quad's diagonal runs from (64, 64) to (128, 128), so (70, 120) and (120, 70) lie on
    // opposite sides of it. With a count of 3 the second triangle is not drawn and this pixel
    // keeps the black background.
    EXPECT_EQ(vltest::ReadPixel(120, 70), c.fillsQuad ? (Rgba{0, 255, 0, 255}) : (Rgba{0, 0, 0, 255}))
        << "the second triangle (bottom right)";
    // Starting at -1 keeps a query that writes nothing from passing as "unbound".
    int32_t boundArray = -1, boundElements = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &boundArray);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &boundElements);
    EXPECT_EQ(boundArray, 0);
    EXPECT_EQ(boundElements, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, PrimitiveDrawTest,
    ::testing::Values(
        PrimitiveCase{"ArraysFromStartForCount", false, 0, 6, vltest::GLCall("glDrawArrays", GL_TRIANGLES, 0, 6), true},
        PrimitiveCase{"ArraysFirstTriangle", false, 0, 3, vltest::GLCall("glDrawArrays", GL_TRIANGLES, 0, 3), false},
        PrimitiveCase{"Indexed", true, 0, 6, DrawElementsCall(6, 0), true},
        PrimitiveCase{"IndexedFirstTriangle", true, 0, 3, DrawElementsCall(3, 0), false}),
    [](const ::testing::TestParamInfo<PrimitiveCase>& info) { return std::string(info.param.name); });

TEST_F(VertexBufferTest, PrimitiveNeedsVertexData) {
    EXPECT_EQ(Primitive::create(nullptr, nullptr, GL_TRIANGLES), nullptr);
    kite2d::PrimitiveCommand empty;
    // init() accepts a null primitive, and the command still goes through the queue; it must draw
    // nothing there instead of following the pointer.
    empty.init(0, 0, colorState(), kite2d::BlendFunc::DISABLE, nullptr, kite2d::Mat4::IDENTITY);
    vltest::GLCallLog log;
    renderer->addCommand(&empty);
    renderer->render();
    EXPECT_EQ(log.CallsOf({"glDrawArrays", "glDrawElements"}).size(), 0u);
}

} // namespace
} // namespace kitetest
