#pragma once
// Skew actions, in degrees. kite2d::SkewTo skews the target to (sx, sy) the
// shorter way, from its start skew reduced modulo 180 on X and modulo 360 on
// Y (a node at skew X 200 starts from 20); kite2d::SkewBy skews it by a delta
// from that reduced start.
//
// Kite thread only.

#include "kite/2d/ActionInterval.h"

namespace kite2d {

class SkewTo : public ActionInterval {
public:
    static SkewTo* create(float duration, float sx, float sy);
    bool initWithDuration(float duration, float sx, float sy);

    SkewTo* clone() const override;
    // Null.
    SkewTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    SkewTo() = default;

    float _skewX = 0.0f; // SkewBy's deltas
    float _skewY = 0.0f;
    float _startSkewX = 0.0f;
    float _startSkewY = 0.0f;
    float _endSkewX = 0.0f;
    float _endSkewY = 0.0f;
    float _deltaX = 0.0f;
    float _deltaY = 0.0f;
};

class SkewBy : public SkewTo {
public:
    static SkewBy* create(float duration, float deltaSkewX, float deltaSkewY);
    bool initWithDuration(float duration, float deltaSkewX, float deltaSkewY);

    SkewBy* clone() const override;
    // The opposite deltas.
    SkewBy* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    SkewBy() = default;
};

} // namespace kite2d
