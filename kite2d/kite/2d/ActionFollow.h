#pragma once
// kite2d::Follow: keeps its target (typically a layer) placed so that the
// followed node stays at the middle of the window (shifted by an offset in
// points). With a world rectangle the target's position is clamped so the
// window never shows outside that world; a world that the window covers in
// both directions keeps the target where it is. Done when the followed node
// stops running. The followed node is retained while the action exists.
// Kite thread only.

#include "kite/2d/Action.h"
#include "kite/math/Rect.h"
#include "kite/math/Vec2.h"

namespace kite2d {

class Follow : public Action {
public:
    // `rect` is the world rectangle, Rect::ZERO for no boundary. Null (after a
    // log line) for a null followed node.
    static Follow* create(Node* followedNode, const Rect& rect = Rect::ZERO);
    static Follow* createWithOffset(Node* followedNode, float xOffset, float yOffset, const Rect& rect = Rect::ZERO);
    bool initWithTarget(Node* followedNode, const Rect& rect = Rect::ZERO);
    // Reads the window size (Director::getWinSize) now.
    bool initWithTargetAndOffset(Node* followedNode, float xOffset, float yOffset, const Rect& rect = Rect::ZERO);

    bool isBoundarySet() const { return _boundarySet; }
    void setBoundarySet(bool value) { _boundarySet = value; }

    Follow* clone() const override;
    // The same as clone().
    Follow* reverse() const override;
    bool isDone() const override;
    void stop() override;
    // The delta time is not used.
    void step(float dt) override;

protected:
    Follow() = default;
    ~Follow() override;

    Node* _followedNode = nullptr; // retained
    bool _boundarySet = false;
    bool _boundaryFullyCovered = false;
    Vec2 _halfScreenSize;
    Vec2 _fullScreenSize;
    float _leftBoundary = 0.0f;
    float _rightBoundary = 0.0f;
    float _topBoundary = 0.0f;
    float _bottomBoundary = 0.0f;
    float _offsetX = 0.0f;
    float _offsetY = 0.0f;
    Rect _worldRect;
};

} // namespace kite2d
