// TextureAtlas: the quad edits against a list model of the expected order,
// the bounds and capacity checks that refuse what would reach outside the
// arrays, and the draws (one glDrawElements a run, pixels read back) on both
// the vertex-array-object path and the plain buffer path.

#include "RenderQueueTestSupport.h"

#include "kite/base/Configuration.h"
#include "kite/base/GLCapabilitySource.h"
#include "kite/renderer/BatchCommand.h"
#include "kite/renderer/GLProgram.h"
#include "kite/renderer/GLProgramCache.h"
#include "kite/renderer/Renderer.h"
#include "kite/renderer/Texture2D.h"
#include "kite/renderer/TextureAtlas.h"

#include "support/common/LogCapture.h"
#include "support/gl/GLCallLog.h"
#include "support/gl/GLPixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace kitetest {
namespace {

using kite2d::Color4B;
using kite2d::TextureAtlas;
using kite2d::V3F_C4B_T2F_Quad;
using vltest::Rgba;

// A quad marked with a letter in its top-left x, so orders can be read back.
V3F_C4B_T2F_Quad Marked(char id) {
    // Every other field stays zero, so a slot that no test marked reads as 0 in its top-left x and
    // cannot be taken for a letter.
    V3F_C4B_T2F_Quad q{};
    q.tl.vertices.x = static_cast<float>(id);
    return q;
}

std::string Order(TextureAtlas* atlas) {
    std::string text;
    const V3F_C4B_T2F_Quad* quads = atlas->getQuads();
    // Only the quads in use are read, so the length of the text checks the total as well as the
    // order.
    for (ssize_t i = 0; i < atlas->getTotalQuads(); ++i) {
        const float x = quads[i].tl.vertices.x;
        // A letter survives the trip through float exactly: 'A' is stored as 65.0f and cast back
        // to 65. A zeroed quad shows as '.', which is how gaps appear in the expected strings.
        text += x == 0 ? '.' : static_cast<char>(x);
    }
    return text;
}

// An atlas of capacity 8 holding the quads named by `letters`.
TextureAtlas* AtlasOf(const std::string& letters, ssize_t capacity = 8) {
    // The edits work on the atlas's arrays alone, so a null texture is enough here; the drawing
    // tests pass a real one.
    TextureAtlas* atlas = TextureAtlas::createWithTexture(nullptr, capacity);
    for (size_t i = 0; i < letters.size(); ++i) {
        V3F_C4B_T2F_Quad q = Marked(letters[i]);
        // Writing at an index equal to the current total raises the total by one, so three letters
        // leave three quads in use.
        atlas->updateQuad(&q, static_cast<ssize_t>(i));
    }
    return atlas;
}

class TextureAtlasTest : public RenderQueueTest {
protected:
    // Makes a one-pixel RGBA texture, so every texture coordinate samples the same color and a
    // pixel read back depends only on whether a quad covers it.
    kite2d::Texture2D* solidTexture2D(const Color4B& color) {
        auto* texture = new kite2d::Texture2D();
        const unsigned char pixel[4] = {color.r, color.g, color.b, color.a};
        // An EXPECT, because the ASSERT macros return without a value and do not compile in a
        // function that returns a pointer.
        EXPECT_TRUE(
            texture->initWithData(pixel, 4, kite2d::Texture2D::PixelFormat::RGBA8888, 1, 1, kite2d::Size(1, 1)));
        // The pool now owns the reference from `new`, so callers must not release the texture
        // themselves.
        texture->autorelease();
        return texture;
    }
};

// One edit on a fresh atlas. `start` names the quads it begins with, and `expected` is written as
// Order prints it, with '.' for a zeroed quad.
struct EditCase {
    const char* name;
    std::string start;
    std::function<void(TextureAtlas*)> edit;
    std::string expected;
};

// The fixture already derives from the gtest base, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in that base a second time.
class TextureAtlasEditTest : public TextureAtlasTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(TextureAtlasEditTest, EditsGiveTheExpectedOrder) {
    const EditCase& c = GetParam();
    TextureAtlas* atlas = AtlasOf(c.start);
    atlas->setDirty(false);
    c.edit(atlas);
    EXPECT_EQ(Order(atlas), c.expected);
}

// The edits in the tables take the addresses of these quads and run long after the tables are
// built, so the quads need static storage.
V3F_C4B_T2F_Quad g_new = Marked('N');
V3F_C4B_T2F_Quad g_two[2] = {Marked('1'), Marked('2')};

// For the three-argument move, the last number is where the run starts once it has been taken out:
// moving 2 quads from 0 to 3 in ABCDE lifts AB, leaves CDE and puts AB at 3, giving CDEAB.
// insertQuadFromIndex(1, 3) likewise moves B to slot 3. Updating index 5 of a two-quad atlas
// raises the total to 6 and leaves slots 2 to 4 zeroed. Filling with empty quads zeroes slots but
// keeps the total, while shrinking the capacity to 3 cuts the total to 3.
INSTANTIATE_TEST_SUITE_P(
    Edits, TextureAtlasEditTest,
    ::testing::Values(
        EditCase{"InsertAtFront", "ABC", [](TextureAtlas* a) { a->insertQuad(&g_new, 0); }, "NABC"},
        EditCase{"InsertAtEnd", "ABC", [](TextureAtlas* a) { a->insertQuad(&g_new, 3); }, "ABCN"},
        EditCase{"InsertTwo", "ABC", [](TextureAtlas* a) { a->insertQuads(g_two, 1, 2); }, "A12BC"},
        EditCase{"MoveOneBack", "ABCDE", [](TextureAtlas* a) { a->moveQuadsFromIndex(3, 1, 1); }, "ADBCE"},
        EditCase{"MoveOneOn", "ABCDE", [](TextureAtlas* a) { a->moveQuadsFromIndex(1, 1, 3); }, "ACDBE"},
        EditCase{"MoveRun", "ABCDE", [](TextureAtlas* a) { a->moveQuadsFromIndex(0, 2, 3); }, "CDEAB"},
        EditCase{"InsertFromIndexForward", "ABCDE", [](TextureAtlas* a) { a->insertQuadFromIndex(1, 3); }, "ACDBE"},
        EditCase{"InsertFromIndexBack", "ABCDE", [](TextureAtlas* a) { a->insertQuadFromIndex(4, 0); }, "EABCD"},
        EditCase{"RemoveOne", "ABCDE", [](TextureAtlas* a) { a->removeQuadAtIndex(1); }, "ACDE"},
        EditCase{"RemoveLast", "ABCDE", [](TextureAtlas* a) { a->removeQuadAtIndex(4); }, "ABCD"},
        EditCase{"RemoveRun", "ABCDE", [](TextureAtlas* a) { a->removeQuadsAtIndex(1, 3); }, "AE"},
        EditCase{"RemoveTail", "ABCDE", [](TextureAtlas* a) { a->removeQuadsAtIndex(3, 2); }, "ABC"},
        EditCase{"UpdatePastTheEnd", "AB", [](TextureAtlas* a) { a->updateQuad(&g_new, 5); }, "AB...N"},
        EditCase{"MoveTailUp", "ABCD",
                 [](TextureAtlas* a) {
                     // The two-argument form copies everything from index 2 to the end over to
                     // index 4 and leaves the total at 4. The total must then be raised by 2
                     // before the copies at 4 and 5 count as in use; C and D also remain in their
                     // old slots.
                     a->moveQuadsFromIndex(2, 4);
                     a->increaseTotalQuadsWith(2);
                 },
                 "ABCDCD"},
        EditCase{"FillEmpty", "ABCD", [](TextureAtlas* a) { a->fillWithEmptyQuadsFromIndex(1, 2); }, "A..D"},
        EditCase{"ResizeBelowTheTotal", "ABCDE", [](TextureAtlas* a) { EXPECT_TRUE(a->resizeCapacity(3)); }, "ABC"},
        EditCase{"RemoveAll", "ABC", [](TextureAtlas* a) { a->removeAllQuads(); }, ""}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// Edits reaching outside the quads in use or the capacity change nothing
// and say so in the log.
struct RefusedCase {
    const char* name;
    std::function<void(TextureAtlas*)> edit;
    // A piece of the message that must turn up in the log; it carries the numbers the atlas
    // checked, so a refusal for another reason does not pass.
    const char* logged;
};

class TextureAtlasRefusedTest : public TextureAtlasTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(TextureAtlasRefusedTest, OutOfBoundsEditsAreRefused) {
    const RefusedCase& c = GetParam();
    // Six quads in eight slots keep the two limits apart: reads and removals must stop at 6,
    // writes at 8.
    TextureAtlas* atlas = AtlasOf("ABCDEF"); // capacity 8
    // Opened after the atlas is filled, so the captured text comes from the edit under test.
    vltest::LogCapture capture(NONE);
    c.edit(atlas);
    EXPECT_EQ(Order(atlas), "ABCDEF");
    EXPECT_EQ(atlas->getCapacity(), 8);
    EXPECT_TRUE(capture.Contains(c.logged)) << capture.Dump();
}

// Most cases overshoot a limit by one. Against the capacity of 8: inserting 2 at 7 reaches 9, and
// moving the tail of 6 to 3 also ends at 9. Against the 6 in use: removing 3 from 4 ends at 7.
// Inserting 3 at index 0 fails on the total, 6 + 3 = 9, and must be refused before copying, since
// g_two holds only two quads. The logged numbers are not always the arguments in call order: a
// draw logs its start before its count, and an increase logs the current total first.
INSTANTIATE_TEST_SUITE_P(
    Bounds, TextureAtlasRefusedTest,
    ::testing::Values(
        RefusedCase{"UpdateAtCapacity", [](TextureAtlas* a) { a->updateQuad(&g_new, 8); }, "updateQuad(8, 1)"},
        RefusedCase{"UpdateNegative", [](TextureAtlas* a) { a->updateQuad(&g_new, -1); }, "updateQuad(-1, 1)"},
        RefusedCase{"InsertWhenFull",
                    [](TextureAtlas* a) {
                        // Fills the last two slots legally so that the single insert meets a full
                        // atlas, then takes those two out again so the shared check still finds
                        // ABCDEF.
                        a->insertQuads(g_two, 6, 2);
                        a->insertQuad(&g_new, 0);
                        a->removeQuadsAtIndex(6, 2);
                    },
                    "insertQuad(0, 1) refused: 8 quads in use, capacity 8"},
        RefusedCase{"InsertPastCapacity", [](TextureAtlas* a) { a->insertQuads(g_two, 7, 2); }, "insertQuads(7, 2)"},
        RefusedCase{"InsertMoreThanRoom", [](TextureAtlas* a) { a->insertQuads(g_two, 0, 3); }, "insertQuads(0, 3)"},
        RefusedCase{"RemovePastTheEnd", [](TextureAtlas* a) { a->removeQuadAtIndex(6); }, "removeQuadAtIndex(6, 1)"},
        RefusedCase{"RemoveRunPastTheEnd", [](TextureAtlas* a) { a->removeQuadsAtIndex(4, 3); },
                    "removeQuadsAtIndex(4, 3)"},
        RefusedCase{"MoveRunPastTheEnd", [](TextureAtlas* a) { a->moveQuadsFromIndex(1, 2, 5); },
                    "moveQuadsFromIndex(1, 2)"},
        RefusedCase{"MoveTailPastCapacity", [](TextureAtlas* a) { a->moveQuadsFromIndex(0, 3); },
                    "moveQuadsFromIndex(0, 3)"},
        RefusedCase{"InsertFromOutside", [](TextureAtlas* a) { a->insertQuadFromIndex(6, 0); },
                    "insertQuadFromIndex(6, 0)"},
        RefusedCase{"IncreasePastCapacity", [](TextureAtlas* a) { a->increaseTotalQuadsWith(3); },
                    "increaseTotalQuadsWith(6, 3)"},
        RefusedCase{"FillPastCapacity", [](TextureAtlas* a) { a->fillWithEmptyQuadsFromIndex(7, 2); },
                    "fillWithEmptyQuadsFromIndex(7, 2)"},
        RefusedCase{"DrawPastCapacity", [](TextureAtlas* a) { a->drawNumberOfQuads(4, 5); },
                    "drawNumberOfQuads(5, 4)"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// A quad has four vertices and the indices are GLushort, so 16384 quads use 65536 vertices,
// numbered 0 to 65535. One quad more would need indices that do not fit.
TEST_F(TextureAtlasTest, CapacityIsCappedWhereSixteenBitIndicesWouldWrap) {
    vltest::LogCapture capture(NONE);
    TextureAtlas* atlas = TextureAtlas::createWithTexture(nullptr, 20000);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getCapacity(), TextureAtlas::kMaxCapacity);
    EXPECT_TRUE(capture.Contains("capacity of 20000 quads is capped at 16384")) << capture.Dump();
    const GLushort* indices = atlas->getIndices();
    // Each quad owns six indices, so the last quad's begin at 16383 * 6 = 98298. Its vertices
    // begin at 16383 * 4 = 65532, and its highest corner is 65535.
    const size_t last = static_cast<size_t>(TextureAtlas::kMaxCapacity - 1) * 6;
    EXPECT_EQ(indices[last + 3], 65535) << "the last quad's last corner";
    EXPECT_EQ(indices[last + 0], 65532);

    TextureAtlas* small = TextureAtlas::createWithTexture(nullptr, 4);
    // False does not mean unchanged here: the atlas still grows from 4 to the cap, as the next
    // check shows.
    EXPECT_FALSE(small->resizeCapacity(70000)) << "more than the cap cannot be had";
    EXPECT_EQ(small->getCapacity(), TextureAtlas::kMaxCapacity);
    // A negative capacity yields null rather than an empty atlas, so callers must check the
    // result.
    EXPECT_EQ(TextureAtlas::createWithTexture(nullptr, -1), nullptr);
}

TEST_F(TextureAtlasTest, ResizeKeepsQuadsAndRebuildsIndices) {
    // The atlas starts full at capacity 3, so both the quads and the indices have to grow.
    TextureAtlas* atlas = AtlasOf("ABC", 3);
    ASSERT_TRUE(atlas->resizeCapacity(100));
    EXPECT_EQ(Order(atlas), "ABC");
    // The second index of quad 99 sits at position 595 and must name vertex 397; it exists only if
    // the index array was rebuilt for the new capacity.
    EXPECT_EQ(atlas->getIndices()[99 * 6 + 1], 99 * 4 + 1);
    const V3F_C4B_T2F_Quad zero{};
    // Slot 50 lies past the three quads in use, in the part added by the resize.
    EXPECT_EQ(std::memcmp(&atlas->getQuads()[50], &zero, sizeof zero), 0) << "new space is zeroed";
    // Shrinking to nothing counts as a success, and the atlas must still answer questions about
    // itself afterwards.
    EXPECT_TRUE(atlas->resizeCapacity(0));
    EXPECT_EQ(atlas->getTotalQuads(), 0);
    EXPECT_EQ(atlas->getDescription(), "<TextureAtlas | totalQuads = 0>");
}

// Four 32x32 quads in a row at y 16, textured with the atlas's texture.
void FillRow(TextureAtlas* atlas, int count) {
    // The quads span x 16 to 48, 64 to 96, 112 to 144 and 160 to 192, so their centers are at 32,
    // 80, 128 and 176, with y 32; the tests read those pixels. White vertices leave the texture's
    // color as it is.
    for (int i = 0; i < count; ++i) {
        TestQuad q(16 + 48.0f * i, 16, 32, 32, Color4B::WHITE);
        V3F_C4B_T2F_Quad quad{q.verts[0], q.verts[1], q.verts[2], q.verts[3]};
        atlas->updateQuad(&quad, i);
    }
}

// The parameter says whether vertex array objects are available, so each test body runs once for
// each way of binding the buffers.
class TextureAtlasDrawTest : public TextureAtlasTest, public ::testing::WithParamInterface<bool> {
protected:
    // The capability probe without (or with) vertex array objects.
    void SetUp() override {
        TextureAtlasTest::SetUp();
        // The probe passes queries on to the current GL context, so it can only run after the base
        // SetUp.
        if (!GetParam())
            kite2d::Configuration::getInstance()->gatherGPUInfo(_withoutVAO);
    }
    void TearDown() override {
        // Configuration is a singleton, so the altered result would carry over into later tests;
        // it is gathered afresh from the real source before the base fixture is torn down.
        kite2d::Configuration::getInstance()->gatherGPUInfo();
        TextureAtlasTest::TearDown();
    }

    // Forwards every query to the real context and changes only the extension list, so all other
    // capabilities stay as the driver reports them.
    class WithoutVAO : public kite2d::GLCapabilitySource {
    public:
        const char* getString(unsigned int name) const override {
            const char* text = _gl.getString(name);
            // Other strings pass through untouched, and a null must return here because a
            // std::string cannot be built from it.
            if (name != GL_EXTENSIONS || !text)
                return text;
            // The caller gets a pointer into this member, so the text outlives the call; the next
            // extension query overwrites it. It is mutable because the interface method is const.
            _extensions = text;
            // Every occurrence is replaced, whatever its prefix. The replacement does not contain
            // the searched text, so the loop ends.
            for (size_t at; (at = _extensions.find("vertex_array_object")) != std::string::npos;)
                _extensions.replace(at, 19, "no_vertex_arrays___");
            return _extensions.c_str();
        }
        int getInteger(unsigned int name) const override { return _gl.getInteger(name); }

    private:
        kite2d::CurrentGLContext _gl;
        mutable std::string _extensions;
    };
    WithoutVAO _withoutVAO;
};

TEST_P(TextureAtlasDrawTest, DrawsARunOfQuadsWithOneDraw) {
    // Without this check a probe that ignored the altered list would let both instances test the
    // same path unnoticed.
    ASSERT_EQ(kite2d::Configuration::getInstance()->supportsShareableVAO(), GetParam());
    kite2d::GLProgram* program =
        kite2d::GLProgramCache::getInstance()->getGLProgram(kite2d::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
    ASSERT_NE(program, nullptr);
    TextureAtlas* atlas = TextureAtlas::createWithTexture(solidTexture2D(Color4B(0, 0, 255, 255)), 8);
    ASSERT_NE(atlas, nullptr);
    FillRow(atlas, 4);
    // The atlas is drawn directly here, with no command to bind a program for it, so the program
    // and its uniforms must be set first.
    ASSERT_TRUE(program->use());
    program->setUniformsForBuiltins(kite2d::Mat4::IDENTITY);

    vltest::GLCallLog log;
    atlas->drawNumberOfQuads(2, 1);
    // Two quads take 12 indices. The run starts at quad 1, six indices in, and at two bytes an
    // index that is a byte offset of 12 as well.
    EXPECT_EQ(log.CallsOf({"glDrawElements"}), std::vector<std::string>{DrawElementsCall(12, 12 * 1)}) << log.Dump();
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    // The count is of indices drawn, 2 * 6 = 12, not of the 8 distinct vertices.
    EXPECT_EQ(renderer->getDrawnVertices(), 12);
    EXPECT_EQ(vltest::ReadPixel(32, 32), (Rgba{0, 0, 0, 255})) << "quad 0 is not in the run";
    EXPECT_EQ(vltest::ReadPixel(80, 32), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(vltest::ReadPixel(128, 32), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(vltest::ReadPixel(176, 32), (Rgba{0, 0, 0, 255})) << "quad 3 is not in the run";
    // The draw uploaded the quads and cleared the flag, so the following edit has to mark the
    // atlas dirty again to be seen.
    EXPECT_FALSE(atlas->isDirty());

    // An edit after the upload reaches the next draw.
    TestQuad moved(16, 100, 32, 32, Color4B::WHITE);
    V3F_C4B_T2F_Quad quad{moved.verts[0], moved.verts[1], moved.verts[2], moved.verts[3]};
    atlas->updateQuad(&quad, 0);
    log.Clear();
    // An empty draw makes no GL call at all, not even the upload, so the edited quad has to be
    // sent by the draw after it.
    atlas->drawNumberOfQuads(0);
    EXPECT_EQ(log.Total(), 0u) << "nothing to draw, nothing done";
    EXPECT_EQ(renderer->getDrawnBatches(), 1);
    atlas->drawNumberOfQuads(1);
    // Quad 0 now covers y 100 to 132, and 116 is its center; a stale buffer would leave this pixel
    // black.
    EXPECT_EQ(vltest::ReadPixel(32, 116), (Rgba{0, 0, 255, 255}));
}

TEST_P(TextureAtlasDrawTest, BatchCommandDrawsTheAtlasInTheQueue) {
    kite2d::GLProgram* program =
        kite2d::GLProgramCache::getInstance()->getGLProgram(kite2d::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
    kite2d::Texture2D* texture = solidTexture2D(Color4B(0, 255, 0, 255));
    TextureAtlas* atlas = TextureAtlas::createWithTexture(texture, 4);
    FillRow(atlas, 3);
    // The renderer is given the address of this local, so it must stay alive until render() has
    // run.
    kite2d::BatchCommand batch;
    kite2d::Mat4 up;
    // Shifts the row up by 100, so the centers at y 32 are looked for at 132, and y 32 itself must
    // stay black.
    kite2d::Mat4::createTranslation(0, 100, 0, &up);
    batch.init(0, program, kite2d::BlendFunc::DISABLE, atlas, up);
    EXPECT_EQ(batch.getTextureID(), texture->getName());
    // Without the VAO the renderer's own batches cannot be bound: only the
    // atlas draws here then.
    TestQuad before(200, 200, 16, 16, Color4B(255, 0, 0, 255));
    // This quad is queued first and belongs to the renderer's own batch, so the batch must be
    // drawn before the atlas: two draws in all.
    if (GetParam())
        before.add(renderer, 0, colorState());
    vltest::GLCallLog log;
    renderer->addCommand(&batch);
    renderer->render();
    EXPECT_EQ(log.Count("glDrawElements"), GetParam() ? 2u : 1u) << log.Dump();
    EXPECT_EQ(vltest::ReadPixel(32, 132), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(vltest::ReadPixel(128, 132), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(vltest::ReadPixel(32, 32), (Rgba{0, 0, 0, 255})) << "the model-view moved the atlas up";
}

INSTANTIATE_TEST_SUITE_P(VertexArrays, TextureAtlasDrawTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "WithVAO" : "WithoutVAO");
                         });

} // namespace
} // namespace kitetest
