#pragma once
// Transitions through tile effects: the outgoing scene is drawn through a
// grid node (the proxy) whose tiles switch off at random (TurnOffTiles),
// fade out towards a corner or an edge (FadeTR, FadeBL, FadeUp, FadeDown),
// or split apart in columns or rows that then bring the incoming scene back
// in (SplitCols, SplitRows). The tile grids are n x 12 tiles with
// n = 12 x width / height, so the tiles are nearly square. Kite thread only.

#include "kite/2d/TransitionScene.h"

namespace kite2d {

class NodeGrid;

class TransitionTurnOffTiles : public TransitionScene, public TransitionEaseScene {
public:
    static TransitionTurnOffTiles* create(float t, Scene* scene);
    ~TransitionTurnOffTiles() override;

    void onEnter() override;
    void onExit() override;
    using TransitionScene::draw;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    // The action unchanged.
    ActionInterval* easeActionWithAction(ActionInterval* action) override;

protected:
    TransitionTurnOffTiles();
    void sceneOrder() override;
    NodeGrid* _outSceneProxy = nullptr;
};

class TransitionSplitCols : public TransitionScene, public TransitionEaseScene {
public:
    static TransitionSplitCols* create(float t, Scene* scene);
    ~TransitionSplitCols() override;

    // SplitCols of half the duration, 3 columns.
    virtual ActionInterval* action();
    void onEnter() override;
    void onExit() override;
    using TransitionScene::draw;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    // EaseInOut of rate 3.
    ActionInterval* easeActionWithAction(ActionInterval* action) override;
    // The proxy draws the incoming scene from here on.
    void switchTargetToInscene();

protected:
    TransitionSplitCols();
    NodeGrid* _gridProxy = nullptr;
};

class TransitionSplitRows : public TransitionSplitCols {
public:
    static TransitionSplitRows* create(float t, Scene* scene);
    // SplitRows of half the duration, 3 rows.
    ActionInterval* action() override;

protected:
    TransitionSplitRows() = default;
};

class TransitionFadeTR : public TransitionScene, public TransitionEaseScene {
public:
    static TransitionFadeTR* create(float t, Scene* scene);
    ~TransitionFadeTR() override;

    virtual ActionInterval* actionWithSize(const Size& size);
    void onEnter() override;
    void onExit() override;
    using TransitionScene::draw;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    // The action unchanged.
    ActionInterval* easeActionWithAction(ActionInterval* action) override;

protected:
    TransitionFadeTR();
    void sceneOrder() override;
    NodeGrid* _outSceneProxy = nullptr;
};

class TransitionFadeBL : public TransitionFadeTR {
public:
    static TransitionFadeBL* create(float t, Scene* scene);
    ActionInterval* actionWithSize(const Size& size) override;

protected:
    TransitionFadeBL() = default;
};

class TransitionFadeUp : public TransitionFadeTR {
public:
    static TransitionFadeUp* create(float t, Scene* scene);
    ActionInterval* actionWithSize(const Size& size) override;

protected:
    TransitionFadeUp() = default;
};

class TransitionFadeDown : public TransitionFadeTR {
public:
    static TransitionFadeDown* create(float t, Scene* scene);
    ActionInterval* actionWithSize(const Size& size) override;

protected:
    TransitionFadeDown() = default;
};

// The tile grid of the tile transitions for a window of `winSize` points.
Size transitionTileGrid(const Size& winSize);

} // namespace kite2d
