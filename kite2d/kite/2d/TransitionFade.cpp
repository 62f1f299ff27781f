/*
 * Runs both fades as action sequences whose callbacks call hideOutShowIn and then finish. onEnter
 * builds a layer, starts the sequence on it or on a picture inside it, and adds it under the tag
 * kSceneFade, by which onExit finds and removes it. When the layer or a picture cannot be made,
 * onEnter hands over at once, because no sequence would be left to end the transition.
 */
#include "kite/2d/TransitionFade.h"

#include "kite/2d/ActionCallFunc.h"
#include "kite/2d/ActionFade.h"
#include "kite/2d/ActionSequence.h"
#include "kite/2d/LayerColor.h"
#include "kite/2d/Sprite.h"
#include "kite/2d/TransitionCreate.h"
#include "kite/base/Director.h"
#include "kite/base/EventDispatcher.h"
#include "kite/base/Log.h"
#include "kite/renderer/RenderTexture.h"

#include <new>

namespace kite2d {

// ---- TransitionFade

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    return initTransitionOrNull(new (std::nothrow) TransitionFade(), duration, scene, color);
}

TransitionFade* TransitionFade::create(float duration, Scene* scene) { return create(duration, scene, Color3B::BLACK); }

bool TransitionFade::initWithDuration(float duration, Scene* scene, const Color3B& color) {
    if (!TransitionScene::initWithDuration(duration, scene))
        return false;
    // Alpha 0 makes the layer start clear, whatever the colour; the FadeIn in onEnter then raises
    // it.
    _color = Color4B(color, 0);
    return true;
}

bool TransitionFade::initWithDuration(float duration, Scene* scene) {
    return initWithDuration(duration, scene, Color3B::BLACK);
}

void TransitionFade::onEnter() {
    TransitionScene::onEnter();
    LayerColor* layer = LayerColor::create(_color);
    // The sequence that calls finish runs on the layer, so without one both calls have to be made
    // here.
    if (layer == nullptr) {
        hideOutShowIn();
        finish();
        return;
    }
    // Hidden until the halfway callback; otherwise the incoming scene could be seen while the
    // layer is still partly clear.
    _inScene->setVisible(false);
    addChild(layer, 2, kSceneFade);
    Node* f = getChildByTag(kSceneFade);
    // With a duration of 1.2 the layer covers for 0.6, the scenes swap while it is opaque, and it
    // clears for 0.6 before finish. The swap must stay between the two fades to go unseen.
    f->runAction(Sequence::create(FadeIn::create(_duration / 2), CallFunc::create([this] { hideOutShowIn(); }),
                                  FadeOut::create(_duration / 2), CallFunc::create([this] { finish(); }), nullptr));
}

void TransitionFade::onExit() {
    TransitionScene::onExit();
    removeChildByTag(kSceneFade, false);
}

// ---- TransitionCrossFade

TransitionCrossFade* TransitionCrossFade::create(float t, Scene* scene) {
    return initTransitionOrNull(new (std::nothrow) TransitionCrossFade(), t, scene);
}

void TransitionCrossFade::draw(Renderer* /*renderer*/, const Mat4& /*transform*/, uint32_t /*flags*/) {}

RenderTexture* TransitionCrossFade::snapshot(Scene* scene) {
    const Size size = Director::getInstance()->getWinSize();
    RenderTexture* texture = RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height),
                                                   Texture2D::PixelFormat::RGBA8888, GL_DEPTH24_STENCIL8);
    if (texture == nullptr)
        return nullptr;
    texture->getSprite()->setAnchorPoint(Vec2(0.5f, 0.5f));
    texture->setPosition(size.width / 2, size.height / 2);
    texture->setAnchorPoint(Vec2(0.5f, 0.5f));
    // What the scene draws between begin and end goes into the texture instead of the window, so
    // the visit must stay inside the pair.
    texture->begin();
    scene->visit();
    texture->end();
    return texture;
}

void TransitionCrossFade::onEnter() {
    TransitionScene::onEnter();
    LayerColor* layer = LayerColor::create(Color4B(0, 0, 0, 0));
    // Each step runs only if the one before gave a result, so a null outTexture covers a failure
    // of any of the three.
    RenderTexture* inTexture = layer ? snapshot(_inScene) : nullptr;
    RenderTexture* outTexture = inTexture ? snapshot(_outScene) : nullptr;
    if (outTexture == nullptr) {
        // Without both pictures there is nothing to fade: hand over now
        // rather than leave the transition (and the switched-off event
        // dispatcher) on screen for good.
        log("TransitionCrossFade: the scenes' pictures cannot be taken; handing over at once");
        if (EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher())
            dispatcher->setEnabled(true);
        hideOutShowIn();
        finish();
        return;
    }

    // The incoming picture is added to what lies beneath it, and the outgoing one, added to the
    // layer later, is blended over it by its alpha. With opaque pictures, an outgoing opacity near
    // 128 shows about half of each.
    inTexture->getSprite()->setBlendFunc(BlendFunc{GL_ONE, GL_ONE});
    outTexture->getSprite()->setBlendFunc(BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
    layer->addChild(inTexture);
    layer->addChild(outTexture);
    inTexture->getSprite()->setOpacity(255);
    outTexture->getSprite()->setOpacity(255);
    // Only the outgoing picture is animated; the incoming one stays at full opacity below and
    // appears as the other fades.
    outTexture->getSprite()->runAction(Sequence::create(FadeTo::create(_duration, 0),
                                                        CallFunc::create([this] { hideOutShowIn(); }),
                                                        CallFunc::create([this] { finish(); }), nullptr));
    addChild(layer, 2, TransitionFade::kSceneFade);
}

void TransitionCrossFade::onExit() {
    removeChildByTag(TransitionFade::kSceneFade, false);
    TransitionScene::onExit();
}

} // namespace kite2d
