#pragma once
// kite2d::BlendProtocol: a node whose draw blends with a blend function of
// its own (colour layers, sprites, batch nodes). Kite thread only.

#include "kite/base/BlendFunc.h"

namespace kite2d {

class BlendProtocol {
public:
    virtual ~BlendProtocol() = default;
    virtual void setBlendFunc(const BlendFunc& blendFunc) = 0;
    virtual const BlendFunc& getBlendFunc() const = 0;
};

} // namespace kite2d
