#pragma once
// kite2d::Animate: plays a frame animation on a sprite. Each frame starts at
// its share of one loop (its delay units over the total); the action lasts
// the animation's duration times its loops. A frame is shown with
// Sprite::setSpriteFrame, keeping the sprite's blend function; a frame with
// user info sends "KTAnimationFrameDisplayedNotification" through the
// Director's event dispatcher, its user data an
// AnimationFrame::DisplayedEventInfo (the sprite and that user info). When
// the frame rate is low several frames can be shown in one step, each
// sending its event.
//
// With the animation's restore flag, stop() puts back the frame the sprite
// had at the start; an action removed through the action manager is not
// stopped, so it does not. An animation whose delays sum to zero counts as
// zero length: every frame is shown on the first step. A target that is not
// a Sprite is left alone.
//
// Kite thread only.

#include "kite/2d/ActionInterval.h"
#include "kite/2d/Animation.h"

#include <vector>

namespace kite2d {

class EventCustom;
class Sprite;
class SpriteFrame;

class Animate : public ActionInterval {
public:
    // Null, after a log line, for a null animation.
    static Animate* create(Animation* animation);
    bool initWithAnimation(Animation* animation);

    // Retains the new animation, releases the old.
    void setAnimation(Animation* animation);
    Animation* getAnimation() { return _animation; }
    const Animation* getAnimation() const { return _animation; }
    // The index of the frame shown last.
    int getCurrentFrameIndex() const { return _currFrameIndex; }

    // Plays a clone of the animation.
    Animate* clone() const override;
    // Plays clones of the frames from the last to the first.
    Animate* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    Animate();
    ~Animate() override;

    // The target as a sprite; null for any other node.
    Sprite* sprite() const;
    void showFrame(Sprite* sprite, SpriteFrame* frame);

    std::vector<float>* _splitTimes = nullptr; // owned; where each frame starts in one loop
    int _nextFrame = 0;
    SpriteFrame* _origFrame = nullptr; // retained
    int _currFrameIndex = 0;
    unsigned int _executedLoops = 0;
    Animation* _animation = nullptr; // retained
    EventCustom* _frameDisplayedEvent = nullptr; // owned, made on first use
    AnimationFrame::DisplayedEventInfo _frameDisplayedEventInfo;
};

} // namespace kite2d
