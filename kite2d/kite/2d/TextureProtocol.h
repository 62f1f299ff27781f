#pragma once
// kite2d::TextureProtocol: a node that draws a texture with a blend function
// (sprites, batch nodes). Kite thread only.

#include "kite/2d/BlendProtocol.h"

namespace kite2d {

class Texture2D;

class TextureProtocol : public BlendProtocol {
public:
    ~TextureProtocol() override = default;
    virtual Texture2D* getTexture() const = 0;
    virtual void setTexture(Texture2D* texture) = 0;
};

} // namespace kite2d
