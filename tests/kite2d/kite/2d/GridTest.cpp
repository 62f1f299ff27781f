// Grids, grid actions and tile effects in the engine's own window on Mesa
// (the grids need a GL context for their texture and framebuffer): meshes
// against a numpy float32 reference (grid_reference.py), the refusals, the
// tile effects' arithmetic, their determinism for a seed, reuse and stop,
// and a captured picture drawn back through the tiles, read back.

#include "WindowSceneTestSupport.h"

#include "kite/2d/ActionGrid.h"
#include "kite/2d/ActionSequence.h"
#include "kite/2d/ActionTiledGrid.h"
#include "kite/2d/Grabber.h"
#include "kite/2d/Grid.h"
#include "kite/2d/LayerColor.h"
#include "kite/2d/NodeGrid.h"
#include "kite/renderer/Texture2D.h"

#include "support/common/RunCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using namespace kite2d;
using windowscene::WindowSceneTest;

namespace {

struct Reference {
    std::vector<float> vertices, texCoords;
    std::vector<int> indices;
};

bool reference(const std::string& args, Reference* out) {
    std::string text;
    if (!vltest::RunCommand(std::string(vltest::kSystemPython) + " " + VL_GRID_REFERENCE_PY + " " + args, &text))
        return false;
    std::istringstream lines(text);
    std::string line;
    auto floats = [&](std::vector<float>* v) {
        std::getline(lines, line);
        std::istringstream in(line);
        float f;
        while (in >> f)
            v->push_back(f);
    };
    floats(&out->vertices);
    floats(&out->texCoords);
    std::getline(lines, line);
    std::istringstream in(line);
    int i;
    while (in >> i)
        out->indices.push_back(i);
    return !out->indices.empty();
}

std::string quad(const Quad3& q) {
    std::ostringstream s;
    s << "bl(" << q.bl.x << "," << q.bl.y << "," << q.bl.z << ") br(" << q.br.x << "," << q.br.y << "," << q.br.z
      << ") tl(" << q.tl.x << "," << q.tl.y << "," << q.tl.z << ") tr(" << q.tr.x << "," << q.tr.y << "," << q.tr.z
      << ")";
    return s.str();
}

bool isOff(const Quad3& q) { return quad(q) == quad(Quad3()); }

} // namespace

class GridTest : public WindowSceneTest {
protected:
    // A grid node of the window's size in the scene.
    NodeGrid* gridNode() {
        NodeGrid* node = NodeGrid::create(Rect(0, 0, windowscene::kWidth, windowscene::kHeight));
        scene->addChild(node);
        return node;
    }
    TiledGrid3D* tiledGridOf(NodeGrid* node) { return dynamic_cast<TiledGrid3D*>(node->getGrid()); }
};

TEST_F(GridTest, MeshesMatchTheNumpyReference) {
    Texture2D* texture = solid(256, 256, {0, 0, 0, 255});
    ASSERT_NE(texture, nullptr);
    struct Case {
        bool tiled;
        int cols, rows;
        Rect rect;
        bool flipped;
    } cases[] = {
        {false, 1, 1, Rect(0, 0, 256, 128), false},  {false, 7, 3, Rect(10, 20, 200, 90), true},
        {false, 255, 255, Rect::ZERO, false},        {true, 1, 1, Rect(0, 0, 256, 128), true},
        {true, 18, 12, Rect(3, 5, 250, 240), false}, {true, 5, 9, Rect::ZERO, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tiled ? "tiled " : "3d ") + std::to_string(c.cols) + "x" + std::to_string(c.rows));
        const Size size(static_cast<float>(c.cols), static_cast<float>(c.rows));
        const GLfloat *v, *t;
        const GLushort* idx;
        size_t nv, ni;
        GridBase* grid;
        if (c.tiled) {
            auto* g = TiledGrid3D::create(size, texture, c.flipped, c.rect);
            ASSERT_NE(g, nullptr);
            v = g->vertices(), t = g->texCoordinates(), idx = g->indices();
            nv = static_cast<size_t>(g->tileCount()) * 4, ni = static_cast<size_t>(g->tileCount()) * 6;
            grid = g;
        } else {
            auto* g = Grid3D::create(size, texture, c.flipped, c.rect);
            ASSERT_NE(g, nullptr);
            v = g->vertices(), t = g->texCoordinates(), idx = g->indices();
            nv = static_cast<size_t>(g->vertexCount()), ni = static_cast<size_t>(c.cols * c.rows * 6);
            grid = g;
        }
        const Rect r = grid->getGridRect();
        std::ostringstream args;
        args << (c.tiled ? "tiled " : "3d ") << c.cols << " " << c.rows << " " << r.origin.x << " " << r.origin.y << " "
             << r.size.width << " " << r.size.height << " 256 256 256 " << (c.flipped ? 1 : 0);
        Reference ref;
        ASSERT_TRUE(reference(args.str(), &ref)) << "the reference script failed (needs python3-numpy)";
        ASSERT_EQ(ref.vertices.size(), nv * 3);
        ASSERT_EQ(ref.indices.size(), ni);
        int wrong = 0;
        for (size_t i = 0; i < nv * 3; ++i)
            if (v[i] != ref.vertices[i] && wrong++ < 3)
                ADD_FAILURE() << "vertex float " << i << ": " << v[i] << ", expected " << ref.vertices[i];
        for (size_t i = 0; i < nv * 2; ++i)
            if (std::fabs(t[i] - ref.texCoords[i]) > 1e-6f && wrong++ < 3)
                ADD_FAILURE() << "tex float " << i << ": " << t[i] << ", expected " << ref.texCoords[i];
        for (size_t i = 0; i < ni; ++i)
            if (idx[i] != ref.indices[i] && wrong++ < 3)
                ADD_FAILURE() << "index " << i << ": " << idx[i] << ", expected " << ref.indices[i];
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(GridTest, BadSizesRangesAndHeightsAreRefusedAtInit) {
    Texture2D* texture = solid(64, 64, {0, 0, 0, 255});
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(Grid3D::create(Size(0, 4), texture, false), nullptr);
    EXPECT_EQ(Grid3D::create(Size(4, 0), texture, false), nullptr);
    EXPECT_EQ(Grid3D::create(Size(2.5f, 4), texture, false), nullptr);
    EXPECT_EQ(Grid3D::create(Size(256, 256), texture, false), nullptr) << "65,537 vertices past 16-bit indices";
    EXPECT_NE(Grid3D::create(Size(255, 255), texture, false), nullptr);
    EXPECT_EQ(TiledGrid3D::create(Size(129, 128), texture, false), nullptr);
    EXPECT_NE(TiledGrid3D::create(Size(128, 128), texture, false), nullptr);
    EXPECT_EQ(TiledGrid3D::create(Size(2, 2), nullptr, false), nullptr);

    EXPECT_EQ(ShakyTiles3D::create(1, Size(4, 4), 0, false), nullptr);
    EXPECT_EQ(ShatteredTiles3D::create(1, Size(4, 4), -2, false), nullptr);
    EXPECT_EQ(TurnOffTiles::create(1, Size(4, 0)), nullptr);
    EXPECT_EQ(ShuffleTiles::create(1, Size(0, 4), 3), nullptr);
    EXPECT_EQ(SplitRows::create(1, 0), nullptr);
    EXPECT_EQ(SplitCols::create(1, 0), nullptr);
    EXPECT_EQ(FadeOutTRTiles::create(1, Size(200, 200)), nullptr);
    EXPECT_NE(ShakyTiles3D::create(1, Size(4, 4), 1, false), nullptr);
}

TEST_F(GridTest, FlippingRebuildsOnlyOnChangeAndReuseCopiesOncePerCount) {
    Texture2D* texture = solid(64, 64, {0, 0, 0, 255});
    auto* grid = TiledGrid3D::create(Size(2, 2), texture, false);
    ASSERT_NE(grid, nullptr);
    const GLfloat* before = grid->vertices();
    grid->setTextureFlipped(false);
    EXPECT_EQ(grid->vertices(), before) << "same value: no rebuild";
    grid->setTextureFlipped(true);
    EXPECT_FLOAT_EQ(grid->texCoordinates()[1], 1.0f) << "flipped bottom-left texture y = content height / pixels high";

    Quad3 moved = grid->getTile(Vec2(1, 1));
    moved.bl.x += 5;
    grid->setTile(Vec2(1, 1), moved);
    grid->reuse();
    EXPECT_NE(quad(grid->getOriginalTile(Vec2(1, 1))), quad(moved)) << "count 0: nothing copied";
    grid->setReuseGrid(2);
    grid->reuse();
    EXPECT_EQ(quad(grid->getOriginalTile(Vec2(1, 1))), quad(moved));
    grid->reuse();
    EXPECT_EQ(grid->getReuseGrid(), 0);
    EXPECT_EQ(quad(grid->getTile(Vec2(5, 5))), quad(Quad3())) << "outside the grid answers a zero quad";
}

TEST_F(GridTest, TileEffectsMoveTilesAsSpecifiedAndRepeatForASeed) {
    NodeGrid* node = gridNode();
    // TurnOffTiles over 10 x 10 at t = 0.5: exactly 50 off; the same seed
    // turns off the same tiles on a second run.
    auto offSet = [&](unsigned seed) {
        auto* turnOff = TurnOffTiles::create(1, Size(10, 10), seed);
        turnOff->startWithTarget(node);
        turnOff->update(0.5f);
        std::string off;
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y)
                off += isOff(tiledGridOf(node)->getTile(Vec2(x, y))) ? '1' : '0';
        return off;
    };
    const std::string first = offSet(7);
    EXPECT_EQ(std::count(first.begin(), first.end(), '1'), 50);
    EXPECT_EQ(offSet(7), first);
    EXPECT_NE(offSet(8), first);

    // ShuffleTiles at t = 1: each tile moved by its delta in whole pixels;
    // the same seed gives the same deltas.
    auto shuffled = [&](unsigned seed) {
        auto* shuffle = ShuffleTiles::create(1, Size(6, 4), seed);
        shuffle->startWithTarget(node);
        shuffle->update(1.0f);
        std::string all;
        TiledGrid3D* g = tiledGridOf(node);
        for (int x = 0; x < 6; ++x)
            for (int y = 0; y < 4; ++y) {
                const Quad3 q = g->getTile(Vec2(x, y));
                const Size d = shuffle->getDelta(Size(x, y));
                const Quad3 o = g->getOriginalTile(Vec2(x, y));
                // Whole pixels, up to the rounding of adding them to the corner.
                EXPECT_NEAR(q.bl.x - o.bl.x, std::trunc(g->getStep().x * d.width), 1e-3) << x << "," << y;
                EXPECT_NEAR(q.tr.y - o.tr.y, std::trunc(g->getStep().y * d.height), 1e-3) << x << "," << y;
                all += quad(q);
            }
        // The deltas form a permutation of the cells.
        std::vector<int> seen(24, 0);
        for (int x = 0; x < 6; ++x)
            for (int y = 0; y < 4; ++y) {
                const Size d = shuffle->getDelta(Size(x, y));
                ++seen[static_cast<int>((x + d.width) * 4 + (y + d.height))];
            }
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 24);
        return all;
    };
    EXPECT_EQ(shuffled(3), shuffled(3));

    // ShakyTiles3D with range 4: offsets in [-4, 3], z untouched.
    auto* shaky = ShakyTiles3D::create(1, Size(5, 5), 4, false);
    shaky->startWithTarget(node);
    for (int round = 0; round < 3; ++round) {
        shaky->update(0.3f);
        TiledGrid3D* g = tiledGridOf(node);
        for (int x = 0; x < 5; ++x)
            for (int y = 0; y < 5; ++y) {
                const Quad3 q = g->getTile(Vec2(x, y)), o = g->getOriginalTile(Vec2(x, y));
                for (float d : {q.bl.x - o.bl.x, q.br.y - o.br.y, q.tl.x - o.tl.x, q.tr.y - o.tr.y}) {
                    EXPECT_GE(d, -4.0f);
                    EXPECT_LE(d, 3.0f);
                    EXPECT_EQ(d, std::trunc(d));
                }
                EXPECT_EQ(q.tr.z, 0.0f);
            }
    }

    // ShatteredTiles3D: only the first update moves tiles.
    auto* shattered = ShatteredTiles3D::create(1, Size(3, 3), 6, true);
    shattered->startWithTarget(node);
    shattered->update(0.1f);
    const std::string thrown = quad(tiledGridOf(node)->getTile(Vec2(1, 2)));
    shattered->update(0.9f);
    EXPECT_EQ(quad(tiledGridOf(node)->getTile(Vec2(1, 2))), thrown);

    // JumpTiles3D, one jump at t = 0.25: even tiles +amplitude, odd -amplitude.
    auto* jump = JumpTiles3D::create(1, Size(4, 4), 1, 30);
    jump->startWithTarget(node);
    jump->update(0.25f);
    EXPECT_NEAR(tiledGridOf(node)->getTile(Vec2(0, 0)).bl.z, 30.0f, 1e-4);
    EXPECT_NEAR(tiledGridOf(node)->getTile(Vec2(1, 0)).tr.z, -30.0f, 1e-4);

    // SplitRows, 3 rows at t = 1: rows 0 and 2 one window width left, row 1 right.
    auto* split = SplitRows::create(1, 3);
    split->startWithTarget(node);
    split->update(1.0f);
    const float w = director->getWinSizeInPixels().width;
    for (int j = 0; j < 3; ++j) {
        const Quad3 q = tiledGridOf(node)->getTile(Vec2(0, j)), o = tiledGridOf(node)->getOriginalTile(Vec2(0, j));
        EXPECT_EQ(q.bl.x - o.bl.x, j % 2 == 0 ? -w : w) << "row " << j;
    }

    // Fade-outs: TR at t = 0 all on; at 0.5 tile (0,0) off, far tiles on,
    // tiles between shrunk; Down at t = 1 all off.
    auto* fadeTR = FadeOutTRTiles::create(1, Size(8, 8));
    fadeTR->startWithTarget(node);
    fadeTR->update(0.0f);
    EXPECT_EQ(quad(tiledGridOf(node)->getTile(Vec2(0, 0))), quad(tiledGridOf(node)->getOriginalTile(Vec2(0, 0))));
    fadeTR->update(0.5f);
    EXPECT_TRUE(isOff(tiledGridOf(node)->getTile(Vec2(0, 0))));
    EXPECT_EQ(quad(tiledGridOf(node)->getTile(Vec2(7, 7))), quad(tiledGridOf(node)->getOriginalTile(Vec2(7, 7))));
    const Quad3 mid = tiledGridOf(node)->getTile(Vec2(3, 3)), midO = tiledGridOf(node)->getOriginalTile(Vec2(3, 3));
    EXPECT_GT(mid.bl.x, midO.bl.x);
    EXPECT_LT(mid.tr.y, midO.tr.y);
    auto* fadeDown = FadeOutDownTiles::create(1, Size(4, 4));
    fadeDown->startWithTarget(node);
    fadeDown->update(1.0f);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            EXPECT_TRUE(isOff(tiledGridOf(node)->getTile(Vec2(x, y)))) << x << "," << y;
}

TEST_F(GridTest, ReuseKeepsTheDeformedGridAndStopSwitchesItOff) {
    NodeGrid* node = gridNode();
    auto* first = SplitCols::create(1, 4);
    first->startWithTarget(node);
    first->update(0.5f);
    TiledGrid3D* grid = tiledGridOf(node);
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->isActive());
    const std::string left = quad(grid->getTile(Vec2(0, 0)));

    // Without ReuseGrid the next action replaces the grid.
    grid->retain();
    auto* second = SplitCols::create(1, 4);
    second->startWithTarget(node);
    EXPECT_NE(tiledGridOf(node), grid);
    EXPECT_FALSE(grid->isActive());
    grid->release();

    // With ReuseGrid(1) and the same size the next one continues from the
    // deformed tiles and the count returns to 0.
    second->update(0.5f);
    grid = tiledGridOf(node);
    ReuseGrid::create(1)->startWithTarget(node);
    EXPECT_EQ(grid->getReuseGrid(), 1);
    auto* third = SplitCols::create(1, 4);
    third->startWithTarget(node);
    EXPECT_EQ(tiledGridOf(node), grid);
    EXPECT_EQ(grid->getReuseGrid(), 0);
    EXPECT_EQ(quad(grid->getOriginalTile(Vec2(0, 0))), left);

    // With ReuseGrid and another size nothing changes.
    ReuseGrid::create(1)->startWithTarget(node);
    TurnOffTiles::create(1, Size(3, 3))->startWithTarget(node);
    EXPECT_EQ(tiledGridOf(node), grid);
    EXPECT_EQ(grid->getReuseGrid(), 1);

    StopGrid::create()->startWithTarget(node);
    EXPECT_FALSE(grid->isActive());
    StopGrid::create()->startWithTarget(node);
    EXPECT_FALSE(grid->isActive());
    // A reuse count left on an inactive grid keeps the next action on it.
    grid->setReuseGrid(0);

    // Amplitudes: the inner action's update gets t unchanged.
    auto* inner = SplitCols::create(1, 2);
    auto* amp = AccelDeccelAmplitude::create(inner, 1);
    ASSERT_NE(amp, nullptr);
    amp->startWithTarget(node);
    amp->update(0.25f);
    EXPECT_EQ(tiledGridOf(node)->getTile(Vec2(0, 0)).bl.y, -0.25f * director->getWinSizeInPixels().height);
    EXPECT_EQ(AccelAmplitude::create(nullptr, 1), nullptr);

    // A node that is not a grid node is left alone.
    Node* plain = Node::create("plain");
    SplitCols::create(1, 2)->startWithTarget(plain);
    StopGrid::create()->startWithTarget(plain);
}

TEST_F(GridTest, TheCapturedPictureIsDrawnBackThroughTheTiles) {
    NodeGrid* node = gridNode();
    node->addChild(LayerColor::create(Color4B(255, 0, 0, 255), windowscene::kWidth, windowscene::kHeight));
    ASSERT_TRUE(frame());
    EXPECT_EQ(scene->picture.at(10, 10), (vltest::Rgba{255, 0, 0, 255})) << "no grid: drawn plainly";

    // Columns of the node's 1280 x 720 rect split by a quarter of the
    // Director's window height (the frame may be taller than the rect): the
    // left column moved down, the right one up; the gaps show the clear
    // colour.
    auto* split = SplitCols::create(10, 2);
    split->startWithTarget(node);
    split->update(0.25f);
    ASSERT_TRUE(frame());
    save("grid_split_cols");
    const int q = static_cast<int>(director->getWinSizeInPixels().height / 4);
    vltest::Rgba firstOff;
    EXPECT_EQ(
        windowscene::CountOff(scene->picture, 0, 0, 639, windowscene::kHeight - q - 1, {255, 0, 0, 255}, 0, &firstOff),
        0)
        << vltest::ToString(firstOff);
    EXPECT_EQ(windowscene::CountOff(scene->picture, 0, windowscene::kHeight - q + 1, 639, windowscene::kHeight - 1,
                                    {0, 0, 0, 255}, 0, &firstOff),
              0)
        << vltest::ToString(firstOff);
    EXPECT_EQ(windowscene::CountOff(scene->picture, 640, 0, 1279, q - 2, {0, 0, 0, 255}, 0, &firstOff), 0)
        << vltest::ToString(firstOff);
    EXPECT_EQ(windowscene::CountOff(scene->picture, 640, q + 1, 1279, windowscene::kHeight - 1, {255, 0, 0, 255}, 0,
                                    &firstOff),
              0)
        << vltest::ToString(firstOff);

    // Stopped: the node draws plainly again.
    node->runAction(StopGrid::create());
    frame();
    ASSERT_TRUE(frame());
    EXPECT_EQ(scene->picture.at(10, windowscene::kHeight - 5), (vltest::Rgba{255, 0, 0, 255}));
}

TEST_F(GridTest, AFramebufferThatCannotBeDrawnIntoLeavesTheNodeDrawnWithoutItsGrid) {
    auto* grid = TiledGrid3D::create(Size(2, 2), solid(64, 64, {0, 0, 0, 255}), false);
    ASSERT_NE(grid, nullptr);
    // The framebuffer loses its attachment: binding the deleted name again
    // makes a new, empty framebuffer, which is incomplete.
    const GLuint fbo = grid->getGrabber()->getFramebuffer();
    glDeleteFramebuffers(1, &fbo);
    NodeGrid* node = gridNode();
    node->addChild(LayerColor::create(Color4B(0, 255, 0, 255), windowscene::kWidth, windowscene::kHeight));
    node->setGrid(grid);
    grid->setActive(true);
    // A collapsed tile would show black if the mesh were drawn.
    grid->setTile(Vec2(0, 0), Quad3());
    for (int n = 0; n < 2; ++n) {
        ASSERT_TRUE(frame());
        vltest::Rgba firstOff;
        EXPECT_EQ(windowscene::CountOff(scene->picture, 0, 0, windowscene::kWidth - 1, windowscene::kHeight - 1,
                                        {0, 255, 0, 255}, 0, &firstOff),
                  0)
            << "frame " << n << ": " << vltest::ToString(firstOff);
    }
}
