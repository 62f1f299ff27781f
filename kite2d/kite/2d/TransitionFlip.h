#pragma once
// Flipping transitions (incoming scene on top): the outgoing scene turns
// away half a turn around an axis through the window (horizontal for X,
// vertical for Y, diagonal for Angular), then the incoming one turns in; the
// zoom forms also shrink the outgoing scene to half and grow the incoming
// one back. Orientation 1 (X, Angular) or 0 (Y) selects the first set of
// angles; the two-argument create uses it. Kite thread only.

#include "kite/2d/TransitionScene.h"

namespace kite2d {

#define KITE2D_DECLARE_FLIP(Name)                                                                                      \
    class Name : public TransitionSceneOriented {                                                                      \
    public:                                                                                                            \
        static Name* create(float t, Scene* s, Orientation o);                                                         \
        static Name* create(float t, Scene* s);                                                                        \
        void onEnter() override;                                                                                       \
                                                                                                                       \
    protected:                                                                                                         \
        Name() = default;                                                                                              \
    }

KITE2D_DECLARE_FLIP(TransitionFlipX);
KITE2D_DECLARE_FLIP(TransitionFlipY);
KITE2D_DECLARE_FLIP(TransitionFlipAngular);
KITE2D_DECLARE_FLIP(TransitionZoomFlipX);
KITE2D_DECLARE_FLIP(TransitionZoomFlipY);
KITE2D_DECLARE_FLIP(TransitionZoomFlipAngular);

#undef KITE2D_DECLARE_FLIP

} // namespace kite2d
