/*
 * Answers sprites' frame lookups through one replaceable object, which starts as the built-in one
 * and forwards to the frame and animation caches. A missing cache, animation or frame comes back
 * as null.
 */
#include "kite/2d/SpriteFrameLookup.h"

#include "kite/2d/Animation.h"
#include "kite/2d/AnimationCache.h"
#include "kite/2d/SpriteFrameCache.h"

namespace kite2d {

namespace {

SpriteFrameLookup s_builtIn;
SpriteFrameLookup* s_current = &s_builtIn;

} // namespace

SpriteFrame* SpriteFrameLookup::spriteFrameByName(const std::string& name) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    return cache != nullptr ? cache->getSpriteFrameByName(name) : nullptr;
}

SpriteFrame* SpriteFrameLookup::animationSpriteFrame(const std::string& animationName, ptrdiff_t index) {
    AnimationCache* cache = AnimationCache::getInstance();
    Animation* animation = cache != nullptr ? cache->getAnimation(animationName) : nullptr;
    // The sign test runs first; an empty animation rejects index 0 too, since 0 >= 0.
    if (animation == nullptr || index < 0 || index >= animation->getFrames().size())
        return nullptr;
    AnimationFrame* frame = animation->getFrames().at(index);
    return frame != nullptr ? frame->getSpriteFrame() : nullptr;
}

// s_current never becomes null, so spriteFrameLookup can dereference it unchecked.
void setSpriteFrameLookup(SpriteFrameLookup* lookup) { s_current = lookup != nullptr ? lookup : &s_builtIn; }

SpriteFrameLookup& spriteFrameLookup() { return *s_current; }

} // namespace kite2d
