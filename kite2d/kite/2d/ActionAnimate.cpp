/*
 * Plays an animation's frames on a sprite. initWithAnimation turns the frames' delays into split
 * times, each the fraction of one loop at which a frame appears. update scales the action's
 * progress to a position in the current loop and shows the frames whose split time has come,
 * dispatching an event for those that carry user info. _nextFrame and _executedLoops carry the
 * place from one update to the next, so startWithTarget resets both.
 */
#include "kite/2d/ActionAnimate.h"

#include "kite/2d/ActionCreate.h"
#include "kite/2d/Sprite.h"
#include "kite/2d/SpriteFrame.h"
#include "kite/base/Director.h"
#include "kite/base/EventCustom.h"
#include "kite/base/EventDispatcher.h"
#include "kite/base/Log.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace kite2d {

Animate* Animate::create(Animation* animation) {
    auto* animate = new (std::nothrow) Animate();
    return autoreleasedOrNull(animate, animate && animate->initWithAnimation(animation));
}

Animate::Animate() : _splitTimes(new std::vector<float>()) {}

Animate::~Animate() {
    if (_animation != nullptr)
        _animation->release();
    if (_origFrame != nullptr)
        _origFrame->release();
    delete _splitTimes;
    if (_frameDisplayedEvent != nullptr)
        _frameDisplayedEvent->release();
}

bool Animate::initWithAnimation(Animation* animation) {
    if (animation == nullptr) {
        log("Animate::initWithAnimation: argument Animation must be non-nullptr");
        return false;
    }
    const float singleDuration = animation->getDuration();
    // The action lasts for all loops together, while the split times cover one: 2 s and 2 loops
    // give 4 s.
    ActionInterval::initWithDuration(singleDuration * static_cast<float>(animation->getLoops()));
    _nextFrame = 0;
    setAnimation(animation);
    if (_origFrame != nullptr) {
        _origFrame->release();
        _origFrame = nullptr;
    }
    _executedLoops = 0;

    const Vector<AnimationFrame*>& frames = animation->getFrames();
    _splitTimes->clear();
    _splitTimes->reserve(static_cast<size_t>(frames.size()));
    const float totalUnits = animation->getTotalDelayUnits();
    const float newUnitOfTime = singleDuration / totalUnits;
    float accumulatedUnits = 0.0f;
    // For 2 s and delays of 1, 2 and 1 units (4 in total) a unit is 0.5 s and the splits are 0,
    // 0.25 and 0.75. A split counts only the frames before it, so a frame's own delay is added
    // last.
    for (AnimationFrame* frame : frames) {
        float split;
        if (singleDuration != 0.0f && totalUnits != 0.0f && std::isfinite(newUnitOfTime))
            split = (accumulatedUnits * newUnitOfTime) / singleDuration;
        else if (totalUnits != 0.0f)
            split = accumulatedUnits / totalUnits; // no time per unit: the same fractions
        else
            split = 0.0f; // no length at all: every frame at the start
        _splitTimes->push_back(split);
        accumulatedUnits += frame->getDelayUnits();
    }
    return true;
}

void Animate::setAnimation(Animation* animation) {
    if (animation == _animation)
        return;
    // Retained before the old one is released, in case the old one was all that kept it alive. The
    // split times are not worked out again here.
    if (animation != nullptr)
        animation->retain();
    if (_animation != nullptr)
        _animation->release();
    _animation = animation;
}

Animate* Animate::clone() const { return _animation != nullptr ? create(_animation->clone()) : nullptr; }

Animate* Animate::reverse() const {
    if (_animation == nullptr)
        return nullptr;
    const Vector<AnimationFrame*>& frames = _animation->getFrames();
    Vector<AnimationFrame*> reversed(frames.size());
    // The index is signed so that the loop can end at -1. Frames A, B, C become copies of C, B, A.
    for (ptrdiff_t i = frames.size() - 1; i >= 0; --i) {
        AnimationFrame* frame = frames.at(i);
        if (frame == nullptr)
            break;
        if (AnimationFrame* copy = frame->clone())
            reversed.pushBack(copy);
    }
    Animation* animation = Animation::create(reversed, _animation->getDelayPerUnit(), _animation->getLoops());
    if (animation == nullptr)
        return nullptr;
    // create does not take this flag, so it is carried over separately.
    animation->setRestoreOriginalFrame(_animation->getRestoreOriginalFrame());
    return create(animation);
}

Sprite* Animate::sprite() const { return dynamic_cast<Sprite*>(_target); }

void Animate::showFrame(Sprite* target, SpriteFrame* frame) {
    // setSpriteFrame may pick a blend function for the new texture; the
    // sprite keeps its own.
    const BlendFunc blend = target->getBlendFunc();
    target->setSpriteFrame(frame);
    target->setBlendFunc(blend);
}

void Animate::startWithTarget(Node* target) {
    // Comes first because sprite() reads _target, which is bound here.
    ActionInterval::startWithTarget(target);
    if (_origFrame != nullptr) {
        _origFrame->release();
        _origFrame = nullptr;
    }
    Sprite* shown = sprite();
    if (target != nullptr && shown == nullptr)
        log("Animate::startWithTarget: the target is not a Sprite; nothing is shown");
    if (shown != nullptr && _animation != nullptr && _animation->getRestoreOriginalFrame()) {
        _origFrame = shown->getSpriteFrame();
        if (_origFrame != nullptr)
            _origFrame->retain();
    }
    _nextFrame = 0;
    _executedLoops = 0;
}

void Animate::stop() {
    // Asked before the base class stops, since Action::stop clears _target.
    Sprite* shown = sprite();
    if (shown != nullptr && _animation != nullptr && _animation->getRestoreOriginalFrame())
        showFrame(shown, _origFrame);
    ActionInterval::stop();
}

void Animate::update(float t) {
    Sprite* shown = sprite();
    if (shown == nullptr || _animation == nullptr)
        return;
    // A frame's listener may replace this action's animation: the frames
    // walked here stay alive until the step ends.
    Animation* animation = _animation;
    animation->retain();

    // At t = 1 the last loop is finished, not a new one begun.
    if (t < 1.0f) {
        // With 2 loops and splits 0, 0.25 and 0.75, t = 0.6 becomes 1.2: loop 1 begins, _nextFrame
        // goes back to 0, and the remaining 0.2 shows just the first frame.
        t *= static_cast<float>(animation->getLoops());
        const unsigned int loopNumber = static_cast<unsigned int>(t);
        if (loopNumber > _executedLoops) {
            _nextFrame = 0;
            _executedLoops++;
        }
        t = fmodf(t, 1.0f);
    }

    const Vector<AnimationFrame*>& frames = animation->getFrames();
    // setAnimation can leave frames and split times differing in number; the smaller count bounds
    // both.
    const int count = static_cast<int>(std::min<size_t>(static_cast<size_t>(frames.size()), _splitTimes->size()));
    // One long step may reach several frames. They are shown in turn, not jumped over, so each
    // one's event is still dispatched.
    for (int i = _nextFrame; i < count; ++i) {
        if ((*_splitTimes)[static_cast<size_t>(i)] > t)
            break;
        AnimationFrame* frame = frames.at(i);
        _currFrameIndex = i;
        showFrame(shown, frame->getSpriteFrame());
        if (!frame->getUserInfo().empty()) {
            // The event is made once and reused, as is its info struct. userInfo points into the
            // frame, so a listener that needs the data later must copy it.
            if (_frameDisplayedEvent == nullptr)
                _frameDisplayedEvent = new (std::nothrow) EventCustom(AnimationFrameDisplayedNotification);
            Director* director = Director::getInstance();
            EventDispatcher* dispatcher = director != nullptr ? director->getEventDispatcher() : nullptr;
            if (_frameDisplayedEvent != nullptr && dispatcher != nullptr) {
                _frameDisplayedEventInfo.target = _target;
                _frameDisplayedEventInfo.userInfo = &frame->getUserInfo();
                _frameDisplayedEvent->setUserData(&_frameDisplayedEventInfo);
                dispatcher->dispatchEvent(_frameDisplayedEvent);
            }
        }
        // Frames up to this one are not shown again until the next loop sets _nextFrame back to 0.
        _nextFrame = i + 1;
    }
    animation->release();
}

} // namespace kite2d
