/*
 * Builds and holds the data of a frame animation; nothing here plays it. Sprite frames are wrapped
 * in entries of one delay unit each, while ready-made entries are taken with the units they carry.
 * Both ways keep a running total of delay units, and the duration is that total times the seconds
 * per unit. The static creators return autoreleased objects, so a caller that keeps one has to
 * retain it.
 */
#include "kite/2d/Animation.h"

#include "kite/2d/SpriteFrame.h"
#include "kite/base/Director.h"
#include "kite/base/Log.h"
#include "kite/renderer/Texture2D.h"
#include "kite/renderer/TextureCache.h"

#include <new>

namespace kite2d {

const char* const AnimationFrameDisplayedNotification = "KTAnimationFrameDisplayedNotification";

// ---- AnimationFrame

AnimationFrame* AnimationFrame::create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo) {
    auto* frame = new (std::nothrow) AnimationFrame();
    if (frame == nullptr)
        return nullptr;
    frame->initWithSpriteFrame(spriteFrame, delayUnits, userInfo);
    frame->autorelease();
    return frame;
}

// Going through the setter releases the frame held, if there is one.
AnimationFrame::~AnimationFrame() { setSpriteFrame(nullptr); }

bool AnimationFrame::initWithSpriteFrame(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo) {
    setSpriteFrame(spriteFrame);
    _delayUnits = delayUnits;
    _userInfo = userInfo;
    return true;
}

void AnimationFrame::setSpriteFrame(SpriteFrame* frame) {
    if (frame == _spriteFrame)
        return;
    // The new frame is retained before the old one is released, so it survives even if the old
    // frame held the last other reference to it.
    if (frame != nullptr)
        frame->retain();
    if (_spriteFrame != nullptr)
        _spriteFrame->release();
    _spriteFrame = frame;
}

AnimationFrame* AnimationFrame::clone() const {
    SpriteFrame* frame = _spriteFrame != nullptr ? _spriteFrame->clone() : nullptr;
    return create(frame, _delayUnits, _userInfo);
}

// ---- Animation

Animation* Animation::create() {
    auto* animation = new (std::nothrow) Animation();
    if (animation == nullptr)
        return nullptr;
    animation->init();
    animation->autorelease();
    return animation;
}

Animation* Animation::createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay, unsigned int loops) {
    auto* animation = new (std::nothrow) Animation();
    if (animation == nullptr)
        return nullptr;
    animation->initWithSpriteFrames(frames, delay, loops);
    animation->autorelease();
    return animation;
}

Animation* Animation::create(const Vector<AnimationFrame*>& animationFrames, float delayPerUnit, unsigned int loops) {
    auto* animation = new (std::nothrow) Animation();
    if (animation == nullptr)
        return nullptr;
    animation->initWithAnimationFrames(animationFrames, delayPerUnit, loops);
    animation->autorelease();
    return animation;
}

bool Animation::init() {
    // The field starts at 0, so an animation made without init or one of the other initialisers
    // has a loop count of 0, not 1.
    _loops = 1;
    _delayPerUnit = 0.0f;
    return true;
}

bool Animation::initWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay, unsigned int loops) {
    _delayPerUnit = delay;
    _loops = loops;
    // Entries are appended to those already present and their units added to the total.
    for (SpriteFrame* frame : frames)
        addSpriteFrame(frame);
    return true;
}

bool Animation::initWithAnimationFrames(const Vector<AnimationFrame*>& animationFrames, float delayPerUnit,
                                        unsigned int loops) {
    _delayPerUnit = delayPerUnit;
    _loops = loops;
    _frames = animationFrames;
    // The entry list is replaced here, so the sum starts again from zero.
    _totalDelayUnits = 0.0f;
    for (AnimationFrame* frame : _frames)
        _totalDelayUnits += frame->getDelayUnits();
    return true;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    // A null sprite frame still gives an entry, which takes up one delay unit.
    AnimationFrame* entry = AnimationFrame::create(frame, 1.0f, ValueMapNull);
    if (entry == nullptr)
        return;
    _frames.pushBack(entry);
    _totalDelayUnits += 1.0f;
}

void Animation::addSpriteFrameWithFile(const std::string& filename) {
    Director* director = Director::getInstance();
    TextureCache* cache = director != nullptr ? director->getTextureCache() : nullptr;
    Texture2D* texture = cache != nullptr ? cache->addImage(filename) : nullptr;
    if (texture == nullptr) {
        log("Animation::addSpriteFrameWithFile error: %s could not be loaded", filename.c_str());
        return;
    }
    // The rectangle starts at the origin and has the texture's content size, so it covers the
    // whole picture.
    const Size size = texture->getContentSize();
    addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0.0f, 0.0f, size.width, size.height)));
}

void Animation::addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect) {
    addSpriteFrame(SpriteFrame::createWithTexture(texture, rect));
}

// One pass only, without the loop count: entries of 1, 1 and 3 units at 0.1 seconds a unit last
// 0.5 seconds.
float Animation::getDuration() const { return _totalDelayUnits * _delayPerUnit; }

Animation* Animation::clone() const {
    auto* animation = new (std::nothrow) Animation();
    if (animation == nullptr)
        return nullptr;
    // The units are summed afresh from the entries, so after setFrames on the source the clone's
    // duration can differ from the source's.
    animation->initWithAnimationFrames(_frames, _delayPerUnit, _loops);
    animation->setRestoreOriginalFrame(_restoreOriginalFrame);
    animation->autorelease();
    return animation;
}

} // namespace kite2d
