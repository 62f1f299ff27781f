/*
 * Makes six flip transitions out of one routine, runFlip, with a macro that supplies each class's
 * constants. Both scenes get an action as long as the whole transition: the outgoing one turns in
 * the first half, and the incoming one waits, then turns in the second. The incoming scene's
 * sequence carries the finish callback, so it is the one that ends the transition.
 */
#include "kite/2d/TransitionFlip.h"

#include "kite/2d/ActionCallFunc.h"
#include "kite/2d/ActionCamera.h"
#include "kite/2d/ActionInstant.h"
#include "kite/2d/ActionScale.h"
#include "kite/2d/ActionSequence.h"
#include "kite/2d/ActionSpawn.h"
#include "kite/2d/TransitionCreate.h"

#include <new>

namespace kite2d {

namespace {

struct FlipAngles {
    float inStartZ, inDeltaZ, outStartZ, outDeltaZ;
};

// In the first set the outgoing scene turns from 0 to 90 and the incoming one from 270 to 360; in
// the second, from 0 to -90 and from 90 to 0. Both are edge-on at the halfway point, which hides
// the change of scene.
FlipAngles anglesFor(bool firstSet) { return firstSet ? FlipAngles{270, 90, 0, 90} : FlipAngles{90, -90, 0, -90}; }

// The two scenes' actions for one flip; `finish` is the transition's.
void runFlip(Scene* in, Scene* out, float d, bool firstSet, float inStartX, float outStartX, bool zoom, bool secondShow,
             const std::function<void()>& finish) {
    const FlipAngles a = anglesFor(firstSet);
    // Hidden while it waits; the Show in its sequence brings it back when its turn begins.
    in->setVisible(false);
    ActionInterval* inOrbit = OrbitCamera::create(d / 2, 1, 0, a.inStartZ, a.inDeltaZ, inStartX, 0);
    ActionInterval* outOrbit = OrbitCamera::create(d / 2, 1, 0, a.outStartZ, a.outDeltaZ, outStartX, 0);
    ActionInterval* inA;
    ActionInterval* outA;
    if (!zoom) {
        inA = Sequence::create(DelayTime::create(d / 2), Show::create(), inOrbit, CallFunc::create(finish), nullptr);
        // The closing delay pads this to the full duration: for d = 2, one second of turning and
        // one of waiting.
        outA = Sequence::create(outOrbit, Hide::create(), DelayTime::create(d / 2), nullptr);
    } else {
        // Set before the action starts, so that ScaleTo grows the scene from half size to 1.
        in->setScale(0.5f);
        FiniteTimeAction* spawnIn = Spawn::create(inOrbit, ScaleTo::create(d / 2, 1), Show::create(), nullptr);
        if (secondShow)
            inA =
                Sequence::create(DelayTime::create(d / 2), spawnIn, Show::create(), CallFunc::create(finish), nullptr);
        else
            inA = Sequence::create(DelayTime::create(d / 2), spawnIn, CallFunc::create(finish), nullptr);
        outA = Sequence::create(Spawn::create(outOrbit, ScaleTo::create(d / 2, 0.5f), nullptr), Hide::create(),
                                DelayTime::create(d / 2), nullptr);
    }
    in->runAction(inA);
    out->runAction(outA);
}

} // namespace

// `firstWhen` is the orientation that picks the first set of angles. In each use below it equals
// the default orientation, so the two-argument create gets the first set.
#define KITE2D_DEFINE_FLIP(Name, defaultOrientation, firstWhen, inX, outX, zoom, secondShow)                           \
    Name* Name::create(float t, Scene* s, Orientation o) {                                                             \
        return initTransitionOrNull(new (std::nothrow) Name(), t, s, o);                                               \
    }                                                                                                                  \
    Name* Name::create(float t, Scene* s) { return create(t, s, defaultOrientation); }                                 \
    void Name::onEnter() {                                                                                             \
        TransitionSceneOriented::onEnter();                                                                            \
        runFlip(_inScene, _outScene, _duration, _orientation == (firstWhen), inX, outX, zoom, secondShow,              \
                [this] { finish(); });                                                                                 \
    }

// Only inX and outX tell the axes apart: 0 for X, 90 for Y, -45 and 45 for Angular.
// TransitionZoomFlipY with orientation 1 compares 1 with 0, so it takes the second set, tilted by
// 90, with zoom.
KITE2D_DEFINE_FLIP(TransitionFlipX, 1, 1, 0, 0, false, false)
KITE2D_DEFINE_FLIP(TransitionFlipY, 0, 0, 90, 90, false, false)
KITE2D_DEFINE_FLIP(TransitionFlipAngular, 1, 1, -45, 45, false, false)
KITE2D_DEFINE_FLIP(TransitionZoomFlipX, 1, 1, 0, 0, true, false)
KITE2D_DEFINE_FLIP(TransitionZoomFlipY, 0, 0, 90, 90, true, false)
KITE2D_DEFINE_FLIP(TransitionZoomFlipAngular, 1, 1, -45, 45, true, true)

#undef KITE2D_DEFINE_FLIP

} // namespace kite2d
