#pragma once
// Content-size actions. kite2d::ResizeTo grows or shrinks the target's
// content size to a final size, kite2d::ResizeBy by a delta (points).
//
// Kite thread only.

#include "kite/2d/ActionInterval.h"
#include "kite/math/Size.h"

namespace kite2d {

class ResizeTo : public ActionInterval {
public:
    static ResizeTo* create(float duration, const Size& finalSize);
    bool initWithDuration(float duration, const Size& finalSize);

    ResizeTo* clone() const override;
    // reverse() is the interval action's: null.
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    ResizeTo() = default;

    Size _initialSize;
    Size _finalSize;
    Size _sizeDelta;
};

class ResizeBy : public ActionInterval {
public:
    static ResizeBy* create(float duration, const Size& deltaSize);
    bool initWithDuration(float duration, const Size& deltaSize);

    ResizeBy* clone() const override;
    // The opposite delta.
    ResizeBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    ResizeBy() = default;

    Size _sizeDelta;
    Size _startSize;
    Size _previousSize; // recorded at start, not used
};

} // namespace kite2d
