/*
 * Animates a grid of separate tiles, with each update computing tile corners from the original
 * grid and the current progress. Because the effects begin from getOriginalTile() and not from the
 * last frame, offsets do not add up from one update to the next. Effects that need a random order
 * or the window size prepare it in startWithTarget(), which must therefore run before update().
 * Tiles are numbered column by column (column * height + row) wherever an order array is used. The
 * random effects share the C library's single rand() sequence.
 */
#include "kite/2d/ActionTiledGrid.h"

#include "kite/2d/ActionCreate.h"
#include "kite/base/Director.h"
#include "kite/base/Log.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>

namespace kite2d {

namespace {

constexpr float kPi = 3.1415927f;

// A range of 3 gives rand() % 6, which is 0 to 5, and so an offset from -3 to 2. The range must
// have passed rangeAccepted().
float randomOffset(int range) { return static_cast<float>((std::rand() % (range * 2)) - range); }

// x, then y, then (with `z`) z of the four corners, in corner order.
void jitter(Quad3& q, int range, bool z) {
    // Each corner draws its own offset, so a tile is bent out of shape and not just moved. The
    // draws come from one shared sequence, so changing their order changes the picture that a
    // given seed produces.
    q.bl.x += randomOffset(range);
    q.br.x += randomOffset(range);
    q.tl.x += randomOffset(range);
    q.tr.x += randomOffset(range);
    q.bl.y += randomOffset(range);
    q.br.y += randomOffset(range);
    q.tl.y += randomOffset(range);
    q.tr.y += randomOffset(range);
    // Without z a tile uses 8 random numbers, with z 12, so the flag also shifts the numbers that
    // the following tiles get.
    if (z) {
        q.bl.z += randomOffset(range);
        q.br.z += randomOffset(range);
        q.tl.z += randomOffset(range);
        q.tr.z += randomOffset(range);
    }
}

bool rangeAccepted(int range, const char* who) {
    // The offset is rand() % (2 * range): a range under 1 divides by zero or
    // by a negative number, and past INT_MAX / 2 it overflows.
    if (range < 1 || range > INT_MAX / 2) {
        log("%s: a range of %d is refused (1 or more)", who, range);
        return false;
    }
    return true;
}

// Fisher-Yates shuffle from the end down: slot i swaps with a random slot from 0 to i, so every
// value stays in the array exactly once. For {0, 1, 2} and draws j = 0, 1, 0 the result is {2, 1,
// 0}. A length of 0 skips the loop.
void shuffleArray(unsigned int* array, unsigned int len) {
    for (int i = static_cast<int>(len) - 1; i >= 0; --i) {
        const unsigned int j = static_cast<unsigned int>(std::rand()) % static_cast<unsigned int>(i + 1);
        const unsigned int v = array[i];
        array[i] = array[j];
        array[j] = v;
    }
}

} // namespace

// ---- ShakyTiles3D

ShakyTiles3D* ShakyTiles3D::create(float duration, const Size& gridSize, int range, bool shakeZ) {
    auto* action = new (std::nothrow) ShakyTiles3D();
    return autoreleasedOrNull(action, action && action->initWithDuration(duration, gridSize, range, shakeZ));
}

bool ShakyTiles3D::initWithDuration(float duration, const Size& gridSize, int range, bool shakeZ) {
    // The range is checked first, so a refused one leaves the base class and the fields untouched.
    if (!rangeAccepted(range, "ShakyTiles3D") || !TiledGrid3DAction::initWithDuration(duration, gridSize))
        return false;
    _randrange = range;
    _shakeZ = shakeZ;
    return true;
}

ShakyTiles3D* ShakyTiles3D::clone() const { return ShakyTiles3D::create(_duration, _gridSize, _randrange, _shakeZ); }

// Progress is ignored: every call draws fresh offsets, and this is what makes the tiles shake.
void ShakyTiles3D::update(float /*time*/) {
    for (int i = 0; static_cast<float>(i) < _gridSize.width; ++i)
        for (int j = 0; static_cast<float>(j) < _gridSize.height; ++j) {
            const Vec2 pos(static_cast<float>(i), static_cast<float>(j));
            Quad3 coords = getOriginalTile(pos);
            jitter(coords, _randrange, _shakeZ);
            setTile(pos, coords);
        }
}

// ---- ShatteredTiles3D

ShatteredTiles3D* ShatteredTiles3D::create(float duration, const Size& gridSize, int range, bool shatterZ) {
    auto* action = new (std::nothrow) ShatteredTiles3D();
    return autoreleasedOrNull(action, action && action->initWithDuration(duration, gridSize, range, shatterZ));
}

bool ShatteredTiles3D::initWithDuration(float duration, const Size& gridSize, int range, bool shatterZ) {
    if (!rangeAccepted(range, "ShatteredTiles3D") || !TiledGrid3DAction::initWithDuration(duration, gridSize))
        return false;
    // Initialising again lets update() shatter the tiles once more.
    _once = false;
    _randrange = range;
    _shatterZ = shatterZ;
    return true;
}

ShatteredTiles3D* ShatteredTiles3D::clone() const {
    return ShatteredTiles3D::create(_duration, _gridSize, _randrange, _shatterZ);
}

void ShatteredTiles3D::update(float /*time*/) {
    // Only the first update moves the tiles. Later ones leave the grid as it is, so the broken
    // pattern holds still instead of shaking.
    if (_once)
        return;
    for (int i = 0; static_cast<float>(i) < _gridSize.width; ++i)
        for (int j = 0; static_cast<float>(j) < _gridSize.height; ++j) {
            const Vec2 pos(static_cast<float>(i), static_cast<float>(j));
            Quad3 coords = getOriginalTile(pos);
            jitter(coords, _randrange, _shatterZ);
            setTile(pos, coords);
        }
    _once = true;
}

// ---- ShuffleTiles

ShuffleTiles* ShuffleTiles::create(float duration, const Size& gridSize, unsigned int seed) {
    auto* action = new (std::nothrow) ShuffleTiles();
    return autoreleasedOrNull(action, action && action->initWithDuration(duration, gridSize, seed));
}

bool ShuffleTiles::initWithDuration(float duration, const Size& gridSize, unsigned int seed) {
    if (!TiledGrid3DAction::initWithDuration(duration, gridSize))
        return false;
    _seed = seed;
    // The arrays depend on the grid size, so old ones are dropped here and startWithTarget()
    // builds new ones. Until then update() returns at once.
    _tilesOrder.reset();
    _tiles.reset();
    return true;
}

ShuffleTiles* ShuffleTiles::clone() const { return ShuffleTiles::create(_duration, _gridSize, _seed); }

void ShuffleTiles::shuffle(unsigned int* array, unsigned int len) { shuffleArray(array, len); }

// Returns how many columns and rows the tile at pos has to travel. On a grid 4 wide and 3 high,
// tile (1, 2) has index 1 * 3 + 2 = 5; if the order holds 10 there, the destination is column 10 /
// 3 = 3, row 10 % 3 = 1, and the delta is (2, -1).
Size ShuffleTiles::getDelta(const Size& pos) const {
    const unsigned int idx = static_cast<unsigned int>(pos.width * _gridSize.height + pos.height);
    // An index past the order array stands for itself, which keeps the lookup in bounds.
    const unsigned int k = idx < _tilesCount ? _tilesOrder[idx] : idx;
    const unsigned int h = static_cast<unsigned int>(_gridSize.height);
    const float col = static_cast<float>(k / h);
    const float row = static_cast<float>(k % h);
    return Size(static_cast<float>(static_cast<int>(col - pos.width)),
                static_cast<float>(static_cast<int>(row - pos.height)));
}

void ShuffleTiles::placeTile(const Vec2& pos, Tile* tile) {
    Quad3 coords = getOriginalTile(pos);
    const Vec2 step = getStep();
    // tile->position holds an offset counted in tiles here, not a place in the grid. The product
    // is cut to a whole number toward zero: a step of 32 and an offset of 0.7 move the tile by 22,
    // not 22.4.
    const float dx = static_cast<float>(static_cast<int>(step.x * tile->position.x));
    const float dy = static_cast<float>(static_cast<int>(step.y * tile->position.y));
    coords.bl.x += dx;
    coords.br.x += dx;
    coords.tl.x += dx;
    coords.tr.x += dx;
    coords.bl.y += dy;
    coords.br.y += dy;
    coords.tl.y += dy;
    coords.tr.y += dy;
    setTile(pos, coords);
}

void ShuffleTiles::startWithTarget(Node* target) {
    TiledGrid3DAction::startWithTarget(target);
    // srand() acts on the whole program, so a seeded start also restarts the sequence that running
    // shaky tiles draw from. It has to come before shuffle() for the seed to decide the order.
    if (_seed != static_cast<unsigned int>(-1))
        std::srand(_seed);
    _tilesCount = static_cast<unsigned int>(_gridSize.width * _gridSize.height);
    _tilesOrder.reset(new (std::nothrow) unsigned int[_tilesCount]);
    _tiles.reset(new (std::nothrow) Tile[_tilesCount]);
    // If either array is missing both are dropped, so that update() has a single pointer to test
    // and the count never promises entries that do not exist.
    if (!_tilesOrder || !_tiles) {
        _tilesOrder.reset();
        _tiles.reset();
        _tilesCount = 0;
        return;
    }
    // The shuffle only swaps entries, so it must begin with every index present once; this way no
    // two tiles share a destination.
    for (unsigned int k = 0; k < _tilesCount; ++k)
        _tilesOrder[k] = k;
    shuffle(_tilesOrder.get(), _tilesCount);

    Tile* tile = _tiles.get();
    // The tile pointer advances in the same column by column order that getDelta() uses for its
    // index. update() walks the array the same way, so the loops must keep their nesting.
    for (int i = 0; static_cast<float>(i) < _gridSize.width; ++i)
        for (int j = 0; static_cast<float>(j) < _gridSize.height; ++j) {
            tile->position = Vec2(static_cast<float>(i), static_cast<float>(j));
            tile->startPosition = tile->position;
            tile->delta = getDelta(Size(static_cast<float>(i), static_cast<float>(j)));
            ++tile;
        }
}

void ShuffleTiles::update(float time) {
    if (!_tiles)
        return;
    Tile* tile = _tiles.get();
    for (int i = 0; static_cast<float>(i) < _gridSize.width; ++i)
        for (int j = 0; static_cast<float>(j) < _gridSize.height; ++j) {
            // Overwrites the grid place stored at the start with the current offset. A delta of
            // (2, -1) gives (0, 0) at time 0, (1, -0.5) halfway and the full move at time 1.
            tile->position = Vec2(tile->delta.width * time, tile->delta.height * time);
            placeTile(Vec2(static_cast<float>(i), static_cast<float>(j)), tile);
            ++tile;
        }
}

// ---- FadeOutTRTiles and its kin

FadeOutTRTiles* FadeOutTRTiles::create(float duration, const Size& gridSize) {
    auto* action = new (std::nothrow) FadeOutTRTiles();
    return autoreleasedOrNull(action, action && action->initWithDuration(duration, gridSize));
}

FadeOutTRTiles* FadeOutTRTiles::clone() const { return FadeOutTRTiles::create(_duration, _gridSize); }

// Compares a tile's column plus row with a front that moves from the (0, 0) corner toward the
// opposite one. On a 4 by 4 grid at time 0.5 the front is at 2 + 2 = 4: tile (1, 1) gives (2 /
// 4)^6, about 0.016, and is almost gone, while tile (3, 3) gives more than 1 and is fully on.
float FadeOutTRTiles::testFunc(const Size& pos, float time) {
    const Vec2 n = Vec2(_gridSize.width, _gridSize.height) * time;
    // At time 0 the front is at zero and would be a divisor; returning 1 shows all tiles instead.
    if ((n.x + n.y) == 0.0f)
        return 1.0f;
    // The sixth power keeps the band of half-shrunk tiles narrow, since a ratio of 0.9 already
    // drops to about 0.53.
    return powf((pos.width + pos.height) / (n.x + n.y), 6);
}

void FadeOutTRTiles::turnOnTile(const Vec2& pos) { setTile(pos, getOriginalTile(pos)); }

void FadeOutTRTiles::turnOffTile(const Vec2& pos) { setTile(pos, Quad3()); }

void FadeOutTRTiles::transformTile(const Vec2& pos, float distance) {
    Quad3 coords = getOriginalTile(pos);
    const Vec2 step = getStep();
    // Moves opposite edges toward each other by equal amounts, so the tile shrinks around its
    // centre. With a step of 32 and a distance of 0.5 each side moves in by 8, leaving a width of
    // 16.
    const float ox = step.x * 0.5f * (1.0f - distance);
    const float oy = step.y * 0.5f * (1.0f - distance);
    coords.bl.x += ox;
    coords.br.x -= ox;
    coords.tl.x += ox;
    coords.tr.x -= ox;
    coords.bl.y += oy;
    coords.br.y += oy;
    coords.tl.y -= oy;
    coords.tr.y -= oy;
    setTile(pos, coords);
}

void FadeOutTRTiles::update(float time) {
    for (int i = 0; static_cast<float>(i) < _gridSize.width; ++i)
        for (int j = 0; static_cast<float>(j) < _gridSize.height; ++j) {
            const Vec2 pos(static_cast<float>(i), static_cast<float>(j));
            // testFunc() and transformTile() are virtual: the other fade-outs reuse this loop and
            // replace only the front's direction or the way a tile shrinks.
            const float distance = testFunc(Size(pos.x, pos.y), time);
            // An exact comparison is enough, because powf() returns exactly 0 for a ratio of 0.
            // Tiles at 1 or more are written back too, which undoes any earlier shrinking.
            if (distance == 0.0f)
                turnOffTile(pos);
            else if (distance < 1.0f)
                transformTile(pos, distance);
            else
                turnOnTile(pos);
        }
}

FadeOutBLTiles* FadeOutBLTiles::create(float duration, const Size& gridSize) {
    auto* action = new (std::nothrow) FadeOutBLTiles();
    return autoreleasedOrNull(action, action && action->initWithDuration(duration, gridSize));
}

FadeOutBLTiles* FadeOutBLTiles::clone() const { return FadeOutBLTiles::create(_duration, _gridSize); }

// The ratio is turned over and the front runs back from the far corner to (0, 0). On a 4 by 4 grid
// at time 0.5 it is at 4, so tile (3, 3) gives (4 / 6)^6, about 0.09, while tile (1, 1) gives 64
// and stays on.
float FadeOutBLTiles::testFunc(const Size& pos, float time) {
    const Vec2 n = Vec2(_gridSize.width, _gridSize.height) * (1.0f - time);
    // Tile (0, 0) would divide by zero.
    if ((pos.width + pos.height) == 0.0f)
        return 1.0f;
    return powf((n.x + n.y) / (pos.width + pos.height), 6);
}

FadeOutUpTiles* FadeOutUpTiles::create(float duration, const Size& gridSize) {
    auto* action = new (std::nothrow) FadeOutUpTiles();
    return autoreleasedOrNull(action, action && action->initWithDuration(duration, gridSize));
}

FadeOutUpTiles* FadeOutUpTiles::clone() const { return FadeOutUpTiles::create(_duration, _gridSize); }

// Only the row counts, so whole rows vanish together, beginning with row 0. With 4 rows at time
// 0.5 the front is at 2: row 1 gives about 0.016, row 3 more than 1.
float FadeOutUpTiles::testFunc(const Size& pos, float time) {
    const float n = _gridSize.height * time;
    if (n == 0.0f)
        return 1.0f;
    return powf(pos.height / n, 6);
}

// Shrinks the height only, so tiles keep their full width and close like slats.
void FadeOutUpTiles::transformTile(const Vec2& pos, float distance) {
    Quad3 coords = getOriginalTile(pos);
    const float oy = getStep().y * 0.5f * (1.0f - distance);
    coords.bl.y += oy;
    coords.br.y += oy;
    coords.tl.y -= oy;
    coords.tr.y -= oy;
    setTile(pos, coords);
}

FadeOutDownTiles* FadeOutDownTiles::create(float duration, const Size& gridSize) {
    auto* action = new (std::nothrow) FadeOutDownTiles();
    return autoreleasedOrNull(action, action && action->initWithDuration(duration, gridSize));
}

FadeOutDownTiles* FadeOutDownTiles::clone() const { return FadeOutDownTiles::create(_duration, _gridSize); }

float FadeOutDownTiles::testFunc(const Size& pos, float time) {
    const float n = _gridSize.height * (1.0f - time);
    // Row 0 is treated as 0.1 to avoid dividing by zero. With 4 rows it stays fully on until the
    // front falls below 0.1, at time 0.975, and so goes last.
    const float y = pos.height > 0.0f ? pos.height : 0.1f;
    return powf(n / y, 6);
}

// ---- TurnOffTiles

TurnOffTiles* TurnOffTiles::create(float duration, const Size& gridSize) { return create(duration, gridSize, 0); }

TurnOffTiles* TurnOffTiles::create(float duration, const Size& gridSize, unsigned int seed) {
    auto* action = new (std::nothrow) TurnOffTiles();
    return autoreleasedOrNull(action, action && action->initWithDuration(duration, gridSize, seed));
}

bool TurnOffTiles::initWithDuration(float duration, const Size& gridSize, unsigned int seed) {
    if (!TiledGrid3DAction::initWithDuration(duration, gridSize))
        return false;
    _seed = seed;
    _tilesOrder.reset();
    return true;
}

TurnOffTiles* TurnOffTiles::clone() const { return TurnOffTiles::create(_duration, _gridSize, _seed); }

void TurnOffTiles::shuffle(unsigned int* array, unsigned int len) { shuffleArray(array, len); }

void TurnOffTiles::turnOnTile(const Vec2& pos) { setTile(pos, getOriginalTile(pos)); }

void TurnOffTiles::turnOffTile(const Vec2& pos) { setTile(pos, Quad3()); }

void TurnOffTiles::startWithTarget(Node* target) {
    TiledGrid3DAction::startWithTarget(target);
    if (_seed != static_cast<unsigned int>(-1))
        std::srand(_seed);
    _tilesCount = static_cast<unsigned int>(_gridSize.width * _gridSize.height);
    _tilesOrder.reset(new (std::nothrow) unsigned int[_tilesCount]);
    // With a count of 0 the loop in update() has nothing to visit, so a failed allocation leaves
    // the grid unchanged.
    if (!_tilesOrder) {
        _tilesCount = 0;
        return;
    }
    for (unsigned int i = 0; i < _tilesCount; ++i)
        _tilesOrder[i] = i;
    shuffle(_tilesOrder.get(), _tilesCount);
}

void TurnOffTiles::update(float time) {
    // The first l entries of the shuffled order are off: 6 of 12 tiles at time 0.5. All tiles are
    // written on each update, so if progress runs backwards they come on again.
    const unsigned int l = static_cast<unsigned int>(static_cast<float>(_tilesCount) * time);
    const unsigned int h = static_cast<unsigned int>(_gridSize.height);
    for (unsigned int i = 0; i < _tilesCount; ++i) {
        const unsigned int t = _tilesOrder[i];
        // Turns an index back into column and row. With a height of 3, index 10 is column 3, row
        // 1.
        const Vec2 tilePos(static_cast<float>(static_cast<unsigned int>(static_cast<float>(t) / _gridSize.height)),
                           static_cast<float>(t % h));
        if (i < l)
            turnOffTile(tilePos);
        else
            turnOnTile(tilePos);
    }
}

// ---- WavesTiles3D

WavesTiles3D* WavesTiles3D::create(float duration, const Size& gridSize, unsigned int waves, float amplitude) {
    auto* action = new (std::nothrow) WavesTiles3D();
    return autoreleasedOrNull(action, action && action->initWithDuration(duration, gridSize, waves, amplitude));
}

bool WavesTiles3D::initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude) {
    if (!TiledGrid3DAction::initWithDuration(duration, gridSize))
        return false;
    _waves = waves;
    _amplitude = amplitude;
    _amplitudeRate = 1.0f;
    return true;
}

// The amplitude rate is not passed on, so a copy begins at 1 whatever setAmplitudeRate() set here.
WavesTiles3D* WavesTiles3D::clone() const { return WavesTiles3D::create(_duration, _gridSize, _waves, _amplitude); }

void WavesTiles3D::update(float time) {
    for (int i = 0; static_cast<float>(i) < _gridSize.width; ++i)
        for (int j = 0; static_cast<float>(j) < _gridSize.height; ++j) {
            const Vec2 pos(static_cast<float>(i), static_cast<float>(j));
            Quad3 coords = getOriginalTile(pos);
            // The corner position shifts the phase, which makes the wave travel diagonally across
            // the grid; over time the phase passes through _waves full cycles. At time 0 with an
            // amplitude of 40, a tile whose bottom left corner is at (100, 57) has a phase of 1.57
            // and is raised by about 40.
            const float z =
                sinf((coords.bl.y + coords.bl.x) * 0.01f + static_cast<float>(_waves) * (time * kPi) * 2.0f) *
                _amplitude * _amplitudeRate;
            // All four corners get the same z, so each tile stays flat. The value replaces the
            // original z and is not added to it.
            coords.bl.z = coords.br.z = coords.tl.z = coords.tr.z = z;
            setTile(pos, coords);
        }
}

// ---- JumpTiles3D

JumpTiles3D* JumpTiles3D::create(float duration, const Size& gridSize, unsigned int numberOfJumps, float amplitude) {
    auto* action = new (std::nothrow) JumpTiles3D();
    return autoreleasedOrNull(action, action && action->initWithDuration(duration, gridSize, numberOfJumps, amplitude));
}

bool JumpTiles3D::initWithDuration(float duration, const Size& gridSize, unsigned int numberOfJumps, float amplitude) {
    if (!TiledGrid3DAction::initWithDuration(duration, gridSize))
        return false;
    _jumps = numberOfJumps;
    _amplitude = amplitude;
    _amplitudeRate = 1.0f;
    return true;
}

JumpTiles3D* JumpTiles3D::clone() const { return JumpTiles3D::create(_duration, _gridSize, _jumps, _amplitude); }

void JumpTiles3D::update(float time) {
    const float jumps = static_cast<float>(_jumps);
    // The two heights are half a cycle apart and so mirror each other. With 2 jumps, an amplitude
    // of 30 and time 0.125 the first is sin(pi / 2) * 30 = 30 and the second -30. Whole jumps
    // bring both back to about 0 at time 1.
    const float sinz = sinf(kPi * time * jumps * 2) * _amplitude * _amplitudeRate;
    const float sinz2 = sinf(kPi * (time * jumps * 2 + 1)) * _amplitude * _amplitudeRate;
    for (int i = 0; static_cast<float>(i) < _gridSize.width; ++i)
        for (int j = 0; static_cast<float>(j) < _gridSize.height; ++j) {
            const Vec2 pos(static_cast<float>(i), static_cast<float>(j));
            Quad3 coords = getOriginalTile(pos);
            // Even and odd sums of column and row form a checkerboard, so tiles sharing an edge
            // move in opposite directions.
            const float dz = ((i + j) % 2 == 0) ? sinz : sinz2;
            coords.bl.z += dz;
            coords.br.z += dz;
            coords.tl.z += dz;
            coords.tr.z += dz;
            setTile(pos, coords);
        }
}

// ---- SplitRows / SplitCols

SplitRows* SplitRows::create(float duration, unsigned int rows) {
    auto* action = new (std::nothrow) SplitRows();
    return autoreleasedOrNull(action, action && action->initWithDuration(duration, rows));
}

bool SplitRows::initWithDuration(float duration, unsigned int rows) {
    _rows = rows;
    // The grid is a single column with one tile per row, which is why update() loops over the
    // height only.
    return TiledGrid3DAction::initWithDuration(duration, Size(1.0f, static_cast<float>(rows)));
}

SplitRows* SplitRows::clone() const { return SplitRows::create(_duration, _rows); }

void SplitRows::startWithTarget(Node* target) {
    TiledGrid3DAction::startWithTarget(target);
    // The window size is read once per start, so a resize during the run does not change how far
    // the rows travel.
    _winSize = Director::getInstance()->getWinSizeInPixels();
}

void SplitRows::update(float time) {
    for (int j = 0; static_cast<float>(j) < _gridSize.height; ++j) {
        const Vec2 pos(0.0f, static_cast<float>(j));
        Quad3 coords = getOriginalTile(pos);
        // Even rows go toward negative x, odd rows toward positive x. In a window 800 wide at time
        // 0.25 they are at -200 and 200; at time 1 each has moved a full window width.
        const float direction = (j % 2 == 0) ? -1.0f : 1.0f;
        const float dx = direction * _winSize.width * time;
        coords.bl.x += dx;
        coords.br.x += dx;
        coords.tl.x += dx;
        coords.tr.x += dx;
        setTile(pos, coords);
    }
}

SplitCols* SplitCols::create(float duration, unsigned int cols) {
    auto* action = new (std::nothrow) SplitCols();
    return autoreleasedOrNull(action, action && action->initWithDuration(duration, cols));
}

bool SplitCols::initWithDuration(float duration, unsigned int cols) {
    _cols = cols;
    // One tile per column and a single row, the counterpart of the SplitRows grid.
    return TiledGrid3DAction::initWithDuration(duration, Size(static_cast<float>(cols), 1.0f));
}

SplitCols* SplitCols::clone() const { return SplitCols::create(_duration, _cols); }

void SplitCols::startWithTarget(Node* target) {
    TiledGrid3DAction::startWithTarget(target);
    _winSize = Director::getInstance()->getWinSizeInPixels();
}

void SplitCols::update(float time) {
    for (int i = 0; static_cast<float>(i) < _gridSize.width; ++i) {
        const Vec2 pos(static_cast<float>(i), 0.0f);
        Quad3 coords = getOriginalTile(pos);
        // Even columns move toward negative y, odd ones toward positive y: in a window 600 high at
        // time 0.5 column 0 is at -300 and column 1 at 300.
        const float direction = (i % 2 == 0) ? -1.0f : 1.0f;
        const float dy = direction * _winSize.height * time;
        coords.bl.y += dy;
        coords.br.y += dy;
        coords.tl.y += dy;
        coords.tr.y += dy;
        setTile(pos, coords);
    }
}

} // namespace kite2d
