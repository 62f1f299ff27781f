#pragma once
// Frame animations. kite2d::AnimationFrame is one entry: a sprite frame, how
// many delay units it is shown, and user info sent with the
// "KTAnimationFrameDisplayedNotification" event when the Animate action shows
// it (an empty map sends nothing). kite2d::Animation is the list of entries
// with the length of one delay unit in seconds, a loop count and whether the
// sprite gets its original frame back at the end.
//
// Both are reference counted; an animation holds its entries and an entry
// its sprite frame. Kite thread only.

#include "kite/base/Clonable.h"
#include "kite/base/Ref.h"
#include "kite/base/Value.h"
#include "kite/base/Vector.h"
#include "kite/math/Rect.h"

#include <string>

namespace kite2d {

class Node;
class SpriteFrame;
class Texture2D;

// The name of the event Animate sends for a shown frame with user info; its
// user data points at an AnimationFrame::DisplayedEventInfo.
extern const char* const AnimationFrameDisplayedNotification;

class AnimationFrame : public Ref, public Clonable {
public:
    // What the frame-displayed event carries: the sprite and the shown
    // frame's user info (both valid only during the dispatch).
    struct DisplayedEventInfo {
        Node* target = nullptr;
        const ValueMap* userInfo = nullptr;
    };

    // Autoreleased.
    static AnimationFrame* create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo);

    AnimationFrame() = default;
    ~AnimationFrame() override;

    // Retains the new frame, releases the old; true.
    bool initWithSpriteFrame(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo);

    SpriteFrame* getSpriteFrame() const { return _spriteFrame; }
    void setSpriteFrame(SpriteFrame* frame);
    float getDelayUnits() const { return _delayUnits; }
    void setDelayUnits(float delayUnits) { _delayUnits = delayUnits; }
    const ValueMap& getUserInfo() const { return _userInfo; }
    ValueMap& getUserInfo() { return _userInfo; }
    void setUserInfo(const ValueMap& userInfo) { _userInfo = userInfo; }

    // A new autoreleased entry with a clone of the sprite frame.
    AnimationFrame* clone() const override;

protected:
    SpriteFrame* _spriteFrame = nullptr; // retained
    float _delayUnits = 0.0f;
    ValueMap _userInfo;
};

class Animation : public Ref, public Clonable {
public:
    // Empty, loops 1, delay per unit 0; autoreleased.
    static Animation* create();
    // One entry of 1 delay unit per sprite frame; `delay` seconds each.
    static Animation* createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay = 0.0f,
                                             unsigned int loops = 1);
    // The entries themselves (retained, not copied).
    static Animation* create(const Vector<AnimationFrame*>& animationFrames, float delayPerUnit,
                             unsigned int loops = 1);

    Animation() = default;
    ~Animation() override = default;

    bool init();
    bool initWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay = 0.0f, unsigned int loops = 1);
    bool initWithAnimationFrames(const Vector<AnimationFrame*>& animationFrames, float delayPerUnit,
                                 unsigned int loops);

    // An entry of 1 delay unit with empty user info.
    void addSpriteFrame(SpriteFrame* frame);
    // The whole picture of the file (through the texture cache); nothing,
    // with a log line, when it does not load.
    void addSpriteFrameWithFile(const std::string& filename);
    // Rectangle in points.
    void addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect);

    // Seconds: total delay units × delay per unit.
    float getDuration() const;

    float getTotalDelayUnits() const { return _totalDelayUnits; }
    float getDelayPerUnit() const { return _delayPerUnit; }
    void setDelayPerUnit(float delayPerUnit) { _delayPerUnit = delayPerUnit; }
    const Vector<AnimationFrame*>& getFrames() const { return _frames; }
    // Replaces the entries; the total delay units are not recomputed.
    void setFrames(const Vector<AnimationFrame*>& frames) { _frames = frames; }
    bool getRestoreOriginalFrame() const { return _restoreOriginalFrame; }
    void setRestoreOriginalFrame(bool restoreOriginalFrame) { _restoreOriginalFrame = restoreOriginalFrame; }
    unsigned int getLoops() const { return _loops; }
    void setLoops(unsigned int loops) { _loops = loops; }

    // A new autoreleased animation sharing these entries.
    Animation* clone() const override;

protected:
    float _totalDelayUnits = 0.0f;
    float _delayPerUnit = 0.0f;
    Vector<AnimationFrame*> _frames;
    bool _restoreOriginalFrame = false;
    unsigned int _loops = 0;
};

} // namespace kite2d
