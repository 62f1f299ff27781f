#pragma once
// Fading transitions. TransitionFade covers the outgoing scene with a layer
// of one colour (black by default), swaps the scenes while it is opaque and
// uncovers the incoming scene. TransitionCrossFade takes one picture of each
// scene into a render texture when it enters and fades the outgoing picture
// away over the incoming one (the scenes do not animate meanwhile); when
// the pictures cannot be taken it hands over at once and switches the event
// dispatcher back on. Kite thread only.

#include "kite/2d/TransitionScene.h"
#include "kite/base/Color.h"

namespace kite2d {

class RenderTexture;

class TransitionFade : public TransitionScene {
public:
    // The layer's tag among the transition's children.
    static const int kSceneFade = static_cast<int>(0xFADEFADE);

    static TransitionFade* create(float duration, Scene* scene, const Color3B& color);
    static TransitionFade* create(float duration, Scene* scene);

    bool initWithDuration(float duration, Scene* scene, const Color3B& color);
    bool initWithDuration(float duration, Scene* scene);

    void onEnter() override;
    void onExit() override;

protected:
    TransitionFade() = default;
    Color4B _color;
};

class TransitionCrossFade : public TransitionScene {
public:
    static TransitionCrossFade* create(float t, Scene* scene);

    void onEnter() override;
    void onExit() override;
    using TransitionScene::draw;
    // Nothing: only the layer of pictures (a child) is drawn.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    TransitionCrossFade() = default;
    // A window-sized picture of `scene`, centred; null when the render
    // texture cannot be made.
    virtual RenderTexture* snapshot(Scene* scene);
};

} // namespace kite2d
