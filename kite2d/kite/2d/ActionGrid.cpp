/*
 * Prepares a node's grid for effects that bend it over time, and supplies the actions that
 * surround such effects. Starting a grid action looks up the target as a grid node, then either
 * keeps the grid it carries or installs one made by the virtual getGrid; vertex and tile access
 * afterwards goes through whatever grid the node holds at that moment. The grid itself is the
 * shared state: one action leaves it active, and a later one can mark it for reuse or switch it
 * off. The amplitude wrappers hold a reference to another action, start it with themselves and
 * forward progress to it after setting a rate shaped by a power curve.
 */
#include "kite/2d/ActionGrid.h"

#include "kite/2d/ActionCreate.h"
#include "kite/2d/ActionReverseTime.h"
#include "kite/2d/Grid.h"
#include "kite/2d/NodeGrid.h"
#include "kite/base/Log.h"

#include <cmath>
#include <new>

namespace kite2d {

namespace {

// The finite test is needed because infinity equals its own floor and would pass the other two
// checks; NaN fails as well.
bool wholeAtLeastOne(float v) { return std::isfinite(v) && v >= 1.0f && std::floor(v) == v; }

// A null target gives null silently; only a real node of another kind is logged. Callers treat
// null as nothing to do.
NodeGrid* asGridNode(Node* target, const char* who) {
    auto* node = dynamic_cast<NodeGrid*>(target);
    if (node == nullptr && target != nullptr)
        log("%s: the target %p is not a grid node; it is left alone", who, static_cast<void*>(target));
    return node;
}

// Gives null for a missing node, a missing grid and an inactive grid alike, so callers need one
// check only.
GridBase* activeGridOf(NodeGrid* node) {
    if (node == nullptr)
        return nullptr;
    auto* grid = dynamic_cast<GridBase*>(node->getGrid());
    return grid != nullptr && grid->isActive() ? grid : nullptr;
}

} // namespace

// ---- GridAction

bool GridAction::initWithDuration(float duration, const Size& gridSize) {
    // Grid sizes divide the rect and bound the mesh loops; the tile effects
    // divide by the height.
    if (!wholeAtLeastOne(gridSize.width) || !wholeAtLeastOne(gridSize.height) || !fitsGrid(gridSize)) {
        log("GridAction: a grid of %g x %g cells is refused", gridSize.width, gridSize.height);
        return false;
    }
    // The size was checked first, so a refused size leaves the duration and the stored grid size
    // as they were.
    if (!ActionInterval::initWithDuration(duration))
        return false;
    _gridSize = gridSize;
    return true;
}

bool GridAction::fitsGrid(const Size& gridSize) const {
    // Cells share their corners, so w x h cells need (w + 1) * (h + 1) vertices, and 16-bit
    // indices can address 65536. 255 x 255 cells need exactly 65536 and fit; 256 x 255 need 65792
    // and do not. Tiled grids override this with a limit on the cell count, 16384, because four
    // separate corners per tile reach the same 65536.
    return (gridSize.width + 1.0f) * (gridSize.height + 1.0f) <= 65536.0f;
}

// Runs again at each start, so a target of the wrong kind clears the pointer left by an earlier
// start.
void GridAction::cacheTargetAsGridNode() { _gridNodeTarget = asGridNode(_target, "GridAction"); }

void GridAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Has to follow the base start, which supplies _target, and precede getGrid, which reads the
    // node's rectangle through the cached pointer.
    cacheTargetAsGridNode();
    if (_gridNodeTarget == nullptr)
        return;

    auto* targetGrid = dynamic_cast<GridBase*>(_gridNodeTarget->getGrid());
    // A positive reuse count keeps the current grid in place whatever its size. Only an active
    // grid with the same cell counts gets the reuse() call; otherwise the grid is left untouched,
    // and in both cases no new one is made.
    if (targetGrid != nullptr && targetGrid->getReuseGrid() > 0) {
        if (targetGrid->isActive() && targetGrid->getGridSize().width == _gridSize.width &&
            targetGrid->getGridSize().height == _gridSize.height)
            targetGrid->reuse();
        return;
    }
    // The old grid is switched off while the node still holds it, before setGrid replaces it.
    if (targetGrid != nullptr && targetGrid->isActive())
        targetGrid->setActive(false);
    GridBase* newGrid = getGrid();
    // A null grid is installed too, so a failed creation does not leave the previous effect's grid
    // on the node.
    _gridNodeTarget->setGrid(newGrid);
    if (newGrid != nullptr)
        newGrid->setActive(true);
    else
        log("GridAction: no grid of %g x %g cells could be made; the node draws without an effect", _gridSize.width,
            _gridSize.height);
}

// The effect is not inverted itself; a copy is played through ReverseTime. A class that keeps the
// default clone, which returns null, gets null here as well.
ActionInterval* GridAction::reverse() const {
    GridAction* copy = clone();
    return copy != nullptr ? ReverseTime::create(copy) : nullptr;
}

GridBase* GridAction::getGrid() { return nullptr; }

// ---- Grid3DAction

bool Grid3DAction::fitsGrid(const Size& gridSize) const { return GridAction::fitsGrid(gridSize); }

// Before a start on a grid node there is no rectangle to ask for, so the grid is then made with
// Rect::ZERO.
GridBase* Grid3DAction::getGrid() {
    const Rect rect = _gridNodeTarget ? _gridNodeTarget->getGridRect() : Rect::ZERO;
    return Grid3D::create(_gridSize, rect);
}

namespace {

// Looks the grid up on each call instead of caching it, so the accessors follow a grid that was
// replaced after the start. Null covers a missing target, another kind of node and another kind of
// grid.
Grid3D* grid3DOf(Node* target) {
    auto* node = dynamic_cast<NodeGrid*>(target);
    return node ? dynamic_cast<Grid3D*>(node->getGrid()) : nullptr;
}

TiledGrid3D* tiledGridOf(Node* target) {
    auto* node = dynamic_cast<NodeGrid*>(target);
    return node ? dynamic_cast<TiledGrid3D*>(node->getGrid()) : nullptr;
}

} // namespace

// Reads the vertex as it stands now, with earlier deformation included; getOriginalVertex is the
// one to use for offsets that must not add up from frame to frame.
Vec3 Grid3DAction::getVertex(const Vec2& position) const {
    Grid3D* g = grid3DOf(_target);
    return g ? g->getVertex(position) : Vec3();
}

Vec3 Grid3DAction::getOriginalVertex(const Vec2& position) const {
    Grid3D* g = grid3DOf(_target);
    return g ? g->getOriginalVertex(position) : Vec3();
}

void Grid3DAction::setVertex(const Vec2& position, const Vec3& vertex) {
    if (Grid3D* g = grid3DOf(_target))
        g->setVertex(position, vertex);
}

Rect Grid3DAction::getGridRect() const {
    Grid3D* g = grid3DOf(_target);
    return g ? g->getGridRect() : Rect::ZERO;
}

// ---- TiledGrid3DAction

bool TiledGrid3DAction::fitsGrid(const Size& gridSize) const { return gridSize.width * gridSize.height <= 16384.0f; }

GridBase* TiledGrid3DAction::getGrid() {
    const Rect rect = _gridNodeTarget ? _gridNodeTarget->getGridRect() : Rect::ZERO;
    return TiledGrid3D::create(_gridSize, rect);
}

Quad3 TiledGrid3DAction::getTile(const Vec2& position) const {
    TiledGrid3D* g = tiledGridOf(_target);
    return g ? g->getTile(position) : Quad3();
}

Quad3 TiledGrid3DAction::getOriginalTile(const Vec2& position) const {
    TiledGrid3D* g = tiledGridOf(_target);
    return g ? g->getOriginalTile(position) : Quad3();
}

// Without a tiled grid the write is dropped, matching the zero quad that the getters return in
// that case.
void TiledGrid3DAction::setTile(const Vec2& position, const Quad3& coords) {
    if (TiledGrid3D* g = tiledGridOf(_target))
        g->setTile(position, coords);
}

Vec2 TiledGrid3DAction::getStep() const {
    TiledGrid3D* g = tiledGridOf(_target);
    return g ? g->getStep() : Vec2();
}

// ---- amplitude actions

namespace {

// Only interval actions have an amplitude rate; another kind of action passes through unchanged.
void setRateOf(Action* other, float rate) {
    if (auto* interval = dynamic_cast<ActionInterval*>(other))
        interval->setAmplitudeRate(rate);
}

// The macro's create methods do the allocation, because the constructors are protected and this
// free function could not call them.
template <class A> A* makeAmplitude(A* action, Action* other, float duration) {
    return autoreleasedOrNull(action, action && action->initWithAction(other, duration));
}

// Shared init of the three wrappers. The slot and rate change only after both checks pass, so a
// failed init keeps the earlier wrapped action. The new action is retained before the old one is
// released, which allows passing the same action again.
template <class A> bool initAmplitude(A* self, Action*& slot, float& rate, Action* other, float duration) {
    if (other == nullptr) {
        log("Amplitude action: no action to drive");
        return false;
    }
    if (!self->ActionInterval::initWithDuration(duration))
        return false;
    rate = 1.0f;
    other->retain();
    if (slot)
        slot->release();
    slot = other;
    return true;
}

} // namespace

// Generates what the three wrappers have in common, leaving only update to be written by hand. The
// wrapper owns one reference to _other and gives it up in its destructor. clone and reverse build
// a new wrapper of the same duration around the wrapped action's own clone or reverse, and return
// null when that returns null.
#define KITE_AMPLITUDE_COMMON(Class)                                                                                   \
    Class* Class::create(Action* action, float duration) {                                                             \
        return makeAmplitude(new (std::nothrow) Class(), action, duration);                                            \
    }                                                                                                                  \
    Class::~Class() {                                                                                                  \
        if (_other)                                                                                                    \
            _other->release();                                                                                         \
    }                                                                                                                  \
    bool Class::initWithAction(Action* action, float duration) {                                                       \
        return initAmplitude(this, _other, _rate, action, duration);                                                   \
    }                                                                                                                  \
    void Class::startWithTarget(Node* target) {                                                                        \
        ActionInterval::startWithTarget(target);                                                                       \
        if (_other)                                                                                                    \
            _other->startWithTarget(target);                                                                           \
    }                                                                                                                  \
    Class* Class::clone() const {                                                                                      \
        if (_other == nullptr)                                                                                         \
            return nullptr;                                                                                            \
        Action* copy = _other->clone();                                                                                \
        return copy ? Class::create(copy, _duration) : nullptr;                                                        \
    }                                                                                                                  \
    Class* Class::reverse() const {                                                                                    \
        if (_other == nullptr)                                                                                         \
            return nullptr;                                                                                            \
        Action* back = _other->reverse();                                                                              \
        return back ? Class::create(back, _duration) : nullptr;                                                        \
    }

KITE_AMPLITUDE_COMMON(AccelDeccelAmplitude)
KITE_AMPLITUDE_COMMON(AccelAmplitude)
KITE_AMPLITUDE_COMMON(DeccelAmplitude)

#undef KITE_AMPLITUDE_COMMON

void AccelDeccelAmplitude::update(float time) {
    // Folds progress into a triangle that rises to 1 at half time and falls back to 0: time 0.25
    // gives 0.5, and time 0.75 gives 1.5, then 0.5, then 1 - 0.5 = 0.5.
    float f = time * 2;
    if (f > 1) {
        f -= 1;
        f = 1 - f;
    }
    // _rate is an exponent: with 2, a folded value of 0.5 becomes 0.25, while 1 leaves the ramp
    // linear. The wrapped action still receives the plain time. Needs a successful initWithAction
    // beforehand, as _other is used directly.
    setRateOf(_other, powf(f, _rate));
    _other->update(time);
}

void AccelAmplitude::update(float time) {
    // Grows towards the end: with _rate 2, time 0.5 gives 0.25 and time 1 gives 1.
    setRateOf(_other, powf(time, _rate));
    _other->update(time);
}

void DeccelAmplitude::update(float time) {
    // The mirror of the accelerating curve: with _rate 2, time 0.25 gives 0.75 squared, 0.5625,
    // and the end gives 0.
    setRateOf(_other, powf(1 - time, _rate));
    _other->update(time);
}

// ---- StopGrid

StopGrid* StopGrid::create() {
    auto* action = new (std::nothrow) StopGrid();
    return autoreleasedOrNull(action, action != nullptr);
}

void StopGrid::cacheTargetAsGridNode() { _gridNodeTarget = asGridNode(_target, "StopGrid"); }

void StopGrid::startWithTarget(Node* target) {
    ActionInstant::startWithTarget(target);
    cacheTargetAsGridNode();
    // The work happens at the start, not in update, so the grid is already off before the first
    // step. An inactive grid is not switched off a second time.
    if (GridBase* grid = activeGridOf(_gridNodeTarget))
        grid->setActive(false);
}

StopGrid* StopGrid::clone() const { return StopGrid::create(); }
StopGrid* StopGrid::reverse() const { return clone(); }

// ---- ReuseGrid

ReuseGrid* ReuseGrid::create(int times) {
    auto* action = new (std::nothrow) ReuseGrid();
    return autoreleasedOrNull(action, action && action->initWithTimes(times));
}

bool ReuseGrid::initWithTimes(int times) {
    _times = times;
    return true;
}

void ReuseGrid::cacheTargetAsGridNode() { _gridNodeTarget = asGridNode(_target, "ReuseGrid"); }

void ReuseGrid::startWithTarget(Node* target) {
    ActionInstant::startWithTarget(target);
    cacheTargetAsGridNode();
    // Adds to the count instead of replacing it: one reuse still pending plus _times of 2 makes 3.
    // The count lives on the grid, so this must start while the grid to be kept is active and
    // before the next grid action replaces it.
    if (GridBase* grid = activeGridOf(_gridNodeTarget))
        grid->setReuseGrid(grid->getReuseGrid() + _times);
}

ReuseGrid* ReuseGrid::clone() const { return ReuseGrid::create(_times); }
// There is nothing to undo in a reuse mark, so the reverse marks the same number again.
ReuseGrid* ReuseGrid::reverse() const { return clone(); }

} // namespace kite2d
