// Sprite frames and polygon meshes on a headless Director: the two units of
// every measure at content scale factors 1 and 2, the "none" anchor and
// centre, clones; polygon meshes that own or borrow their arrays, the quad
// index table, the refused counts, and signed areas.

#include "kite/2d/PolygonInfo.h"
#include "kite/2d/SpriteFrame.h"
#include "kite/renderer/Texture2D.h"

#include "SceneTestSupport.h"
#include "support/common/LogCapture.h"
#include "support/common/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kite2d;
using namespace scenetest;

namespace {

// Frame tests set a measure in one unit and read it back in the other, so the stored value and the
// conversion by the Director's content scale factor are checked together. The factor is shared
// state, so teardown puts it back to 1 before the base fixture clears the autorelease pool. Mesh
// tests need no Director: they hand local arrays to a mesh, which may borrow them, so the arrays
// have to live as long as the mesh reads them.
class SpriteFrameTest : public DirectorFixture<> {
protected:
    void TearDown() override {
        director->setContentScaleFactor(1.0f);
        DirectorFixture::TearDown();
    }
};

TEST_F(SpriteFrameTest, MeasuresAreKeptInPointsAndInPixels) {
    director->setContentScaleFactor(2.0f);
    Owned<Texture2D> texture(new Texture2D());
    // Read before the frame exists, so the checks measure the change and don't depend on the
    // starting count.
    const uint32_t textureRefs = texture->getReferenceCount();
    // This form takes points: at a scale of 2 the 10 x 10 rectangle is 20 x 20 in pixels.
    Owned<SpriteFrame> frame(retained(SpriteFrame::createWithTexture(texture.get(), Rect(0, 0, 10, 10))));
    EXPECT_EQ(texture->getReferenceCount(), textureRefs + 1) << "the frame holds its texture";
    EXPECT_EQ(frame->getTexture(), texture.get());
    EXPECT_TRUE(RectIs(frame->getRectInPixels(), 0, 0, 20, 20));
    EXPECT_TRUE(RectIs(frame->getRect(), 0, 0, 10, 10));
    EXPECT_TRUE(SizeIs(frame->getOriginalSizeInPixels(), 20, 20));
    EXPECT_TRUE(SizeIs(frame->getOriginalSize(), 10, 10));
    EXPECT_FALSE(frame->isRotated());

    // At a scale of 2 each number is halved on the way to points, so the offset (3, -5) reads
    // (1.5, -2.5). The rotation flag doesn't swap width and height.
    Owned<SpriteFrame> packed(
        retained(SpriteFrame::createWithTexture(nullptr, Rect(4, 6, 30, 10), true, Vec2(3, -5), Size(40, 12))));
    EXPECT_TRUE(RectIs(packed->getRect(), 2, 3, 15, 5)) << "the five-value form is in pixels";
    EXPECT_TRUE(Vec2Is(packed->getOffset(), 1.5f, -2.5f));
    EXPECT_TRUE(SizeIs(packed->getOriginalSize(), 20, 6));
    EXPECT_TRUE(packed->isRotated());

    // Each setter has to update both units. A width of 2 points must read as 4 pixels here, and
    // the 2 pixels set next as 1 point.
    packed->setRect(Rect(1, 1, 2, 2));
    EXPECT_TRUE(RectIs(packed->getRectInPixels(), 2, 2, 4, 4));
    packed->setRectInPixels(Rect(8, 8, 2, 2));
    EXPECT_TRUE(RectIs(packed->getRect(), 4, 4, 1, 1));
    packed->setOffset(Vec2(1, 2));
    EXPECT_TRUE(Vec2Is(packed->getOffsetInPixels(), 2, 4));
    packed->setOffsetInPixels(Vec2(6, 8));
    EXPECT_TRUE(Vec2Is(packed->getOffset(), 3, 4));
    packed->setOriginalSizeInPixels(Size(10, 4));
    EXPECT_TRUE(SizeIs(packed->getOriginalSize(), 5, 2));

    // Clearing the texture must give back the frame's reference, or the texture would never be
    // freed.
    frame->setTexture(nullptr);
    EXPECT_EQ(texture->getReferenceCount(), textureRefs);
    EXPECT_EQ(frame->getTexture(), nullptr) << "no texture and no file name";
}

TEST_F(SpriteFrameTest, AnchorAndCentreAreNoneUntilSetAndAreNotCloned) {
    Owned<SpriteFrame> frame(retained(SpriteFrame::createWithTexture(nullptr, Rect(0, 0, 8, 8))));
    EXPECT_FALSE(frame->hasAnchorPoint());
    EXPECT_FALSE(frame->hasCenterRect());
    EXPECT_FALSE(frame->hasPolygonInfo());
    frame->setAnchorPoint(Vec2(0.25f, 0.75f));
    // Changed only after the frame was made, so its rectangle stays 8 pixels wide, while the
    // centre set next in pixels reads as half of that in points.
    director->setContentScaleFactor(2.0f);
    frame->setCenterRectInPixels(Rect(2, 2, 4, 4));
    EXPECT_TRUE(frame->hasAnchorPoint());
    ASSERT_TRUE(frame->hasCenterRect());
    EXPECT_TRUE(RectIs(frame->getCenterRect(), 1, 1, 2, 2));

    V3F_C4B_T2F_Quad quad{};
    quad.tr.vertices = Vec3(1, 1, 0);
    PolygonInfo polygon;
    // The mesh only borrows the local quad here; the frame has to make a copy, as it may live
    // longer than the quad.
    polygon.setQuad(&quad);
    frame->setPolygonInfo(polygon);
    ASSERT_TRUE(frame->hasPolygonInfo());
    EXPECT_TRUE(frame->getPolygonInfo().isVertsOwner) << "the frame keeps a copy";

    Owned<SpriteFrame> copy(retained(frame->clone()));
    EXPECT_FALSE(copy->hasAnchorPoint());
    EXPECT_FALSE(copy->hasCenterRect());
    EXPECT_TRUE(RectIs(copy->getRectInPixels(), 0, 0, 8, 8));
    ASSERT_EQ(copy->getPolygonInfo().getVertCount(), 4u);
    // Each frame frees the arrays it owns, so a shared array would be freed twice.
    EXPECT_NE(copy->getPolygonInfo().triangles.verts, frame->getPolygonInfo().triangles.verts);
    // Vertex 2 is the quad's tr, the one corner that was given a position above.
    EXPECT_EQ(copy->getPolygonInfo().triangles.verts[2].vertices.x, 1.0f);
}

TEST_F(SpriteFrameTest, AFrameNamingAFileThatDoesNotExistFailsOnlyWhereItMust) {
    vltest::TempDir dir("kite-sprite-frame");
    const std::string missing = dir.File("missing.png");
    Owned<SpriteFrame> kept(retained(SpriteFrame::create(missing, Rect(0, 0, 4, 4))));
    ASSERT_NE(kept.get(), nullptr) << "the points form returns the frame anyway";
    EXPECT_TRUE(RectIs(kept->getRect(), 0, 0, 0, 0)) << "left as constructed";
    EXPECT_EQ(SpriteFrame::create(missing, Rect(0, 0, 4, 4), false, Vec2::ZERO, Size(4, 4)), nullptr);

    // A file without picture data is enough, because creating the frame checks that the file
    // exists and doesn't decode it.
    const std::string present = dir.WriteFile("present.png", "");
    Owned<SpriteFrame> named(retained(SpriteFrame::create(present, Rect(0, 0, 4, 4), false, Vec2::ZERO, Size(4, 4))));
    ASSERT_NE(named.get(), nullptr);
    EXPECT_TRUE(RectIs(named->getRect(), 0, 0, 4, 4));
    EXPECT_EQ(named->getTexture(), nullptr) << "the fake Director has no texture cache to ask";
}

// ---- PolygonInfo

V3F_C4B_T2F vertex(float x, float y) {
    V3F_C4B_T2F v{};
    v.vertices = Vec3(x, y, 0);
    return v;
}

class PolygonInfoTest : public ::testing::Test {};

TEST_F(PolygonInfoTest, QuadsBorrowTheirVerticesAndShareTheIndexTable) {
    // Nine quads are the most the index table serves, as the refusal of 10 below shows.
    V3F_C4B_T2F_Quad quads[9] = {};
    PolygonInfo info;
    info.setQuad(&quads[0]);
    EXPECT_FALSE(info.isVertsOwner);
    EXPECT_EQ(info.getVertCount(), 4u);
    EXPECT_EQ(info.getTrianglesCount(), 2u);
    EXPECT_EQ(info.triangles.verts, &quads[0].tl);
    const unsigned short* table = PolygonInfo::quadIndices();
    EXPECT_EQ(info.triangles.indices, table);
    // Quad k starts at vertex 4k and uses six indices. For k = 1 they are 4, 5, 6 and 7, 6, 5: two
    // triangles that share an edge.
    for (int k = 0; k < 9; ++k) {
        const unsigned short b = static_cast<unsigned short>(4 * k);
        const std::vector<unsigned short> six(table + 6 * k, table + 6 * k + 6);
        EXPECT_EQ(six,
                  (std::vector<unsigned short>{b, static_cast<unsigned short>(b + 1),
                                               static_cast<unsigned short>(b + 2), static_cast<unsigned short>(b + 3),
                                               static_cast<unsigned short>(b + 2), static_cast<unsigned short>(b + 1)}))
            << "quad " << k;
    }

    // Nine quads give 9 x 4 = 36 vertices and 9 x 6 = 54 indices.
    EXPECT_TRUE(info.setQuads(quads, 9));
    EXPECT_EQ(info.triangles.vertCount, 36);
    EXPECT_EQ(info.triangles.indexCount, 54);

    vltest::LogCapture capture(NONE);
    // These are the values just outside 1 to 9, and a negative one. A refused call must leave the
    // earlier mesh whole, with no half-changed counts.
    for (int n : {0, 10, -1}) {
        EXPECT_FALSE(info.setQuads(quads, n)) << n << " quads";
        EXPECT_EQ(info.triangles.indexCount, 54) << "unchanged after " << n;
    }
    EXPECT_EQ(capture.Count("quads refused"), 3u) << capture.Dump();
}

TEST_F(PolygonInfoTest, MeshesBeyondSixteenBitIndicesAreRefused) {
    // One vertex more than the limit, with real storage behind it, so the count alone is the
    // reason for the refusal.
    std::vector<V3F_C4B_T2F> verts(PolygonInfo::kMaxVertices + 1);
    unsigned short indices[3] = {0, 1, 2};
    PolygonInfo info;
    vltest::LogCapture capture(NONE);
    TrianglesCommand::Triangles big{verts.data(), indices, PolygonInfo::kMaxVertices + 1, 3};
    EXPECT_FALSE(info.setTriangles(big));
    EXPECT_EQ(info.getVertCount(), 0u);
    EXPECT_EQ(capture.Count("65535"), 1u) << capture.Dump();
    EXPECT_FALSE(info.setTriangles(TrianglesCommand::Triangles{nullptr, indices, 3, 3})) << "a count without its array";
    EXPECT_FALSE(info.setTriangles(TrianglesCommand::Triangles{verts.data(), indices, 3, -3}));

    // The limit itself, 65535, is still accepted.
    big.vertCount = PolygonInfo::kMaxVertices;
    EXPECT_TRUE(info.setTriangles(big));
    EXPECT_EQ(info.getVertCount(), 65535u);
    EXPECT_FALSE(info.isVertsOwner);
}

TEST_F(PolygonInfoTest, CopiesAreDeepAndOwnTheirArrays) {
    V3F_C4B_T2F_Quad quad{};
    quad.bl = vertex(0, 0);
    quad.br = vertex(2, 0);
    quad.tl = vertex(0, 3);
    quad.tr = vertex(2, 3);
    PolygonInfo borrowed;
    borrowed.setQuad(&quad);
    borrowed.setRect(Rect(1, 2, 3, 4));
    borrowed.setFilename("sheet.png");

    PolygonInfo copy(borrowed);
    EXPECT_TRUE(copy.isVertsOwner);
    EXPECT_NE(copy.triangles.verts, borrowed.triangles.verts);
    // The source's indices are the shared quad table. A copy that owns its arrays needs its own,
    // or releasing it would free the table under other meshes.
    EXPECT_NE(copy.triangles.indices, borrowed.triangles.indices);
    EXPECT_EQ(copy.getVertCount(), 4u);
    EXPECT_EQ(copy.getTriaglesCount(), 2u);
    EXPECT_EQ(copy.getFilename(), "sheet.png");
    EXPECT_TRUE(RectIs(copy.getRect(), 1, 2, 3, 4));
    // Changes the quad the source borrows; the copy must keep the old corner, with x at 2.
    quad.tr = vertex(9, 9);
    EXPECT_EQ(copy.triangles.verts[2].vertices.x, 2.0f) << "the copy does not follow the source";

    PolygonInfo assigned;
    assigned = copy;
    // An assignment that freed its own arrays before copying would lose the mesh here.
    assigned = assigned;
    EXPECT_EQ(assigned.getVertCount(), 4u) << "self-assignment keeps the mesh";
    // The last index of a quad's 0, 1, 2, 3, 2, 1 shows that the index array was copied to its
    // end.
    EXPECT_EQ(assigned.triangles.indices[5], 1);
    assigned.releaseVertsAndIndices();
    EXPECT_EQ(assigned.triangles.verts, nullptr);
}

TEST_F(PolygonInfoTest, TheAreaIsSignedByWinding) {
    V3F_C4B_T2F square[4] = {vertex(0, 0), vertex(1, 0), vertex(1, 1), vertex(0, 1)};
    unsigned short ccw[6] = {0, 1, 2, 0, 2, 3};
    unsigned short cw[6] = {0, 2, 1, 0, 3, 2};
    // The second triangle names vertex 7 of 4, so it must be left out instead of being read past
    // the array.
    unsigned short stray[6] = {0, 1, 2, 0, 2, 7};
    PolygonInfo info;
    EXPECT_EQ(info.getArea(), 0.0f) << "no triangles";
    info.setTriangles({square, ccw, 4, 6});
    // Each of the two triangles covers half of the unit square, and counter-clockwise ones count
    // as positive: 0.5 + 0.5 = 1.
    EXPECT_FLOAT_EQ(info.getArea(), 1.0f);
    info.setTriangles({square, cw, 4, 6});
    EXPECT_FLOAT_EQ(info.getArea(), -1.0f);
    info.setTriangles({square, stray, 4, 6});
    EXPECT_FLOAT_EQ(info.getArea(), 0.5f) << "a triangle with an index past the vertices counts 0";
}

} // namespace
