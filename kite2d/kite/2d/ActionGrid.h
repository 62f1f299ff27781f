#pragma once
// The grid actions: interval actions that run on a grid node (NodeGrid) and
// deform its grid over time. At start a GridAction gives the node a fresh
// grid of the action's size (Grid3DAction a Grid3D, TiledGrid3DAction a
// TiledGrid3D), or keeps the grid the node has when a ReuseGrid marked it
// for reuse (and, with the same size, carries on from its deformed mesh).
// The grid stays on the node, active, after the action ends: a StopGrid
// switches it off.
//
// AccelAmplitude, DeccelAmplitude and AccelDeccelAmplitude wrap another
// action and drive its amplitude rate (which no interval action keeps here,
// so only the wrapped action's own update shows).
//
// Grid sizes are in cells, whole and at least 1 x 1, within the grid kind's
// 16-bit index range; other sizes make the factories answer null with a log
// line. Started on a node that is not a grid node, a grid action, StopGrid
// or ReuseGrid does nothing but log. Kite thread only.

#include "kite/2d/ActionInstant.h"
#include "kite/2d/ActionInterval.h"
#include "kite/2d/Quad3.h"
#include "kite/math/Rect.h"
#include "kite/math/Size.h"
#include "kite/math/Vec3.h"

namespace kite2d {

class GridBase;
class NodeGrid;

class GridAction : public ActionInterval {
public:
    // False for a size this kind of grid cannot hold.
    bool initWithDuration(float duration, const Size& gridSize);

    const Size& getGridSize() const { return _gridSize; }

    void startWithTarget(Node* target) override;
    GridAction* clone() const override { return nullptr; }
    // A reverse-time action around a clone.
    ActionInterval* reverse() const override;
    // The new grid for a start; null here.
    virtual GridBase* getGrid();

protected:
    GridAction() = default;

    void cacheTargetAsGridNode();
    // The bound of the grid kind this action makes.
    virtual bool fitsGrid(const Size& gridSize) const;

    Size _gridSize;
    NodeGrid* _gridNodeTarget = nullptr; // not retained
};

class Grid3DAction : public GridAction {
public:
    GridBase* getGrid() override;
    // The target's current grid as a Grid3D; zero (or nothing) without one.
    Vec3 getVertex(const Vec2& position) const;
    Vec3 getOriginalVertex(const Vec2& position) const;
    void setVertex(const Vec2& position, const Vec3& vertex);
    Rect getGridRect() const;

protected:
    Grid3DAction() = default;
    bool fitsGrid(const Size& gridSize) const override;
};

class TiledGrid3DAction : public GridAction {
public:
    GridBase* getGrid() override;
    // The target's current grid as a TiledGrid3D; a zero quad (or nothing)
    // without one.
    Quad3 getTile(const Vec2& position) const;
    Quad3 getOriginalTile(const Vec2& position) const;
    void setTile(const Vec2& position, const Quad3& coords);
    // The cell size of the target's grid in pixels; zero without one.
    Vec2 getStep() const;

protected:
    TiledGrid3DAction() = default;
    bool fitsGrid(const Size& gridSize) const override;
};

class AccelDeccelAmplitude : public ActionInterval {
public:
    // Autoreleased; null when `action` is null.
    static AccelDeccelAmplitude* create(Action* action, float duration);
    ~AccelDeccelAmplitude() override;
    bool initWithAction(Action* action, float duration);

    float getRate() const { return _rate; }
    void setRate(float rate) { _rate = rate; }

    void startWithTarget(Node* target) override;
    void update(float time) override;
    AccelDeccelAmplitude* clone() const override;
    AccelDeccelAmplitude* reverse() const override;

protected:
    AccelDeccelAmplitude() = default;

    float _rate = 1.0f;
    Action* _other = nullptr;
};

class AccelAmplitude : public ActionInterval {
public:
    static AccelAmplitude* create(Action* action, float duration);
    ~AccelAmplitude() override;
    bool initWithAction(Action* action, float duration);

    float getRate() const { return _rate; }
    void setRate(float rate) { _rate = rate; }

    void startWithTarget(Node* target) override;
    void update(float time) override;
    AccelAmplitude* clone() const override;
    AccelAmplitude* reverse() const override;

protected:
    AccelAmplitude() = default;

    float _rate = 1.0f;
    Action* _other = nullptr;
};

class DeccelAmplitude : public ActionInterval {
public:
    static DeccelAmplitude* create(Action* action, float duration);
    ~DeccelAmplitude() override;
    bool initWithAction(Action* action, float duration);

    float getRate() const { return _rate; }
    void setRate(float rate) { _rate = rate; }

    void startWithTarget(Node* target) override;
    void update(float time) override;
    DeccelAmplitude* clone() const override;
    DeccelAmplitude* reverse() const override;

protected:
    DeccelAmplitude() = default;

    float _rate = 1.0f;
    Action* _other = nullptr;
};

// Switches the target's active grid off (restoring the Director's
// projection).
class StopGrid : public ActionInstant {
public:
    static StopGrid* create();

    void startWithTarget(Node* target) override;
    StopGrid* clone() const override;
    StopGrid* reverse() const override;

protected:
    StopGrid() = default;
    void cacheTargetAsGridNode();

    NodeGrid* _gridNodeTarget = nullptr; // not retained
};

// Lets the next `times` grid actions on the target keep its active grid.
class ReuseGrid : public ActionInstant {
public:
    static ReuseGrid* create(int times);
    bool initWithTimes(int times);

    void startWithTarget(Node* target) override;
    ReuseGrid* clone() const override;
    ReuseGrid* reverse() const override;

protected:
    ReuseGrid() = default;
    void cacheTargetAsGridNode();

    NodeGrid* _gridNodeTarget = nullptr; // not retained
    int _times = 0;
};

} // namespace kite2d
