#pragma once
// What sprites ask of the sprite-frame cache and the animation cache: a
// frame by its name, and the sprite frame of an animation's frame by the
// animation's name and the frame's index. The built-in answer asks
// SpriteFrameCache and AnimationCache; tests may install their own.
//
// Kite thread only.

#include <cstddef>
#include <string>

namespace kite2d {

class SpriteFrame;

class SpriteFrameLookup {
public:
    virtual ~SpriteFrameLookup() = default;
    // SpriteFrameCache::getInstance()->getSpriteFrameByName(name); null when
    // no frame has that name.
    virtual SpriteFrame* spriteFrameByName(const std::string& name);
    // The sprite frame of frame `index` of AnimationCache's animation
    // `animationName`; null for an unknown animation or an index outside it.
    virtual SpriteFrame* animationSpriteFrame(const std::string& animationName, ptrdiff_t index);
};

// The answer sprites use (not owned; null restores the built-in one).
void setSpriteFrameLookup(SpriteFrameLookup* lookup);
SpriteFrameLookup& spriteFrameLookup();

} // namespace kite2d
