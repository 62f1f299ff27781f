#pragma once
// Opacity fades: kite2d::FadeTo moves the target's opacity from what it is at
// the start to a given value; kite2d::FadeIn fades to 255 and kite2d::FadeOut
// to 0. The opacity at progress t is (to − from) × t + from, truncated and
// taken to its low 8 bits (eased progress outside [0, 1] wraps around).
//
// The reverse of a FadeIn is a FadeOut that returns to the opacity the FadeIn
// started from (read when the reverse starts), and the other way round; the
// reverse holds a reference on the fade it was made from, so it may outlive
// it. A fade made with duration 0 and run on its own only gets update(0) and
// leaves the opacity unchanged; inside a Sequence or Spawn it completes.
//
// Kite thread only.

#include "kite/2d/ActionInterval.h"

#include <cstdint>

namespace kite2d {

class FadeTo : public ActionInterval {
public:
    // Seconds, and the opacity to reach.
    static FadeTo* create(float duration, uint8_t opacity);
    bool initWithDuration(float duration, uint8_t opacity);

    FadeTo* clone() const override;
    // Null.
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    FadeTo() = default;

    uint8_t _toOpacity = 0;
    uint8_t _fromOpacity = 0;
    friend class FadeIn;
    friend class FadeOut;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float d);

    // The fade whose start opacity this one returns to (retained); null for
    // 255.
    void setReverseAction(FadeTo* action);

    // A new FadeIn of the same duration, without the partner.
    FadeIn* clone() const override;
    // A FadeOut back to this fade's start opacity.
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    FadeIn() = default;
    ~FadeIn() override;

    FadeTo* _reverseAction = nullptr; // retained
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float d);

    // The fade whose start opacity this one returns to (retained); null for
    // 0.
    void setReverseAction(FadeTo* action);

    // A new FadeOut of the same duration, without the partner.
    FadeOut* clone() const override;
    // A FadeIn back to this fade's start opacity.
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    FadeOut() = default;
    ~FadeOut() override;

    FadeTo* _reverseAction = nullptr; // retained
};

} // namespace kite2d
