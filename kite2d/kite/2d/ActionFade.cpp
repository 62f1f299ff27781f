/*
 * Fades a node by reading its opacity at the start and blending from there to an end value on each
 * update. FadeIn and FadeOut reuse that update and differ in the end value startWithTarget picks:
 * 255 or 0, or the start opacity of the partner that reverse attached.
 */
#include "kite/2d/ActionFade.h"

#include "kite/2d/ActionByteValue.h"
#include "kite/2d/ActionCreate.h"
#include "kite/2d/Node.h"

#include <new>

namespace kite2d {

namespace {

// Replaces a retained pointer: the new action is retained before the old one is released, and null
// just empties the slot, as the destructors do.
void setPartner(FadeTo*& slot, FadeTo* action) {
    if (action == slot)
        return;
    if (action != nullptr)
        action->retain();
    if (slot != nullptr)
        slot->release();
    slot = action;
}

} // namespace

// ---- FadeTo

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* fade = new (std::nothrow) FadeTo();
    return autoreleasedOrNull(fade, fade && fade->initWithDuration(duration, opacity));
}

bool FadeTo::initWithDuration(float duration, uint8_t opacity) {
    ActionInterval::initWithDuration(duration);
    _toOpacity = opacity;
    return true;
}

FadeTo* FadeTo::clone() const { return FadeTo::create(_duration, _toOpacity); }

FadeTo* FadeTo::reverse() const { return nullptr; }

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target != nullptr)
        _fromOpacity = target->getOpacity();
}

void FadeTo::update(float time) {
    if (_target == nullptr)
        return;
    // The subtraction is done in int, so fading down works: from 200 to 100 at 0.25 gives -100 ×
    // 0.25 + 200 = 175. An eased progress of 1.1 from 0 to 255 gives about 280.5, stored as 24.
    const float value = static_cast<float>(_toOpacity - _fromOpacity) * time + static_cast<float>(_fromOpacity);
    _target->setOpacity(lowByteOfTruncated(value));
}

// ---- FadeIn

FadeIn* FadeIn::create(float d) {
    auto* fade = new (std::nothrow) FadeIn();
    return autoreleasedOrNull(fade, fade && fade->FadeTo::initWithDuration(d, 255));
}

FadeIn::~FadeIn() { setPartner(_reverseAction, nullptr); }

void FadeIn::setReverseAction(FadeTo* action) { setPartner(_reverseAction, action); }

FadeIn* FadeIn::clone() const { return FadeIn::create(_duration); }

FadeTo* FadeIn::reverse() const {
    FadeOut* fade = FadeOut::create(_duration);
    // The cast is needed because reverse is const while retaining changes the reference count.
    if (fade != nullptr)
        fade->setReverseAction(const_cast<FadeIn*>(this));
    return fade;
}

void FadeIn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at start, not when reverse was called: if the partner began at opacity 40 in the
    // meantime, this fade ends at 40.
    _toOpacity = _reverseAction != nullptr ? _reverseAction->_fromOpacity : 255;
    if (target != nullptr)
        _fromOpacity = target->getOpacity();
}

// ---- FadeOut

FadeOut* FadeOut::create(float d) {
    auto* fade = new (std::nothrow) FadeOut();
    return autoreleasedOrNull(fade, fade && fade->FadeTo::initWithDuration(d, 0));
}

FadeOut::~FadeOut() { setPartner(_reverseAction, nullptr); }

void FadeOut::setReverseAction(FadeTo* action) { setPartner(_reverseAction, action); }

FadeOut* FadeOut::clone() const { return FadeOut::create(_duration); }

FadeTo* FadeOut::reverse() const {
    FadeIn* fade = FadeIn::create(_duration);
    if (fade != nullptr)
        fade->setReverseAction(const_cast<FadeOut*>(this));
    return fade;
}

void FadeOut::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _toOpacity = _reverseAction != nullptr ? _reverseAction->_fromOpacity : 0;
    if (target != nullptr)
        _fromOpacity = target->getOpacity();
}

} // namespace kite2d
