#pragma once
// kite2d::AnimationCache: named frame animations, added by code or loaded
// from animation property lists. An animation file has "animations" (name to
// animation dictionary) and optionally "properties" with "format" (1 or 2)
// and "spritesheets" (sheets, relative to the file, added to the sprite-frame
// cache first).
//
// Format 1: "frames" (sprite-frame names) and "delay" (seconds a frame), one
// loop; an animation none of whose frames is cached is not stored. Format 2:
// "loops" (1 when absent), "restoreOriginalFrame", "delayPerUnit" and
// "frames" of dictionaries with "spriteframe", "delayUnits" and
// "notification" (the frame's user info); stored even when none of its
// frames is cached. Frames missing from the sprite-frame cache are skipped;
// entries of the wrong shape are skipped with a log line.
//
// Created on first getInstance, destroyed by destroyInstance (the Director's
// reset). Kite thread only.

#include "kite/base/Map.h"
#include "kite/base/Ref.h"
#include "kite/base/Value.h"

#include <string>

namespace kite2d {

class Animation;

class AnimationCache : public Ref {
public:
    static AnimationCache* getInstance();
    static void destroyInstance();

    // True.
    bool init();

    // Stores `animation` (retained) under `name`, releasing any animation
    // there.
    void addAnimation(Animation* animation, const std::string& name);
    // Nothing for an empty name.
    void removeAnimation(const std::string& name);
    // Null when no animation has that name.
    Animation* getAnimation(const std::string& name);

    // The animations of a parsed file; `plist` is the file's name, against
    // which its sprite sheets are found.
    void addAnimationsWithDictionary(const ValueMap& dictionary, const std::string& plist);
    // The animations of the file `plist`; an empty name or a file that cannot
    // be read is logged.
    void addAnimationsWithFile(const std::string& plist);

protected:
    AnimationCache() = default;
    ~AnimationCache() override = default;

    void parseVersion1(const ValueMap& animations);
    void parseVersion2(const ValueMap& animations);

    Map<std::string, Animation*> _animations;
};

} // namespace kite2d
