#include "kite/2d/SpriteFlipping.h"

#include "kite/2d/Sprite.h"

namespace kite2d {

namespace {

SpriteFlipping s_builtIn;
SpriteFlipping* s_current = &s_builtIn;

} // namespace

bool SpriteFlipping::setFlippedX(Node* target, bool flippedX) {
    auto* sprite = dynamic_cast<Sprite*>(target);
    if (sprite == nullptr)
        return false;
    sprite->setFlippedX(flippedX);
    return true;
}

bool SpriteFlipping::setFlippedY(Node* target, bool flippedY) {
    auto* sprite = dynamic_cast<Sprite*>(target);
    if (sprite == nullptr)
        return false;
    sprite->setFlippedY(flippedY);
    return true;
}

void setSpriteFlipping(SpriteFlipping* flipping) { s_current = flipping != nullptr ? flipping : &s_builtIn; }

SpriteFlipping& spriteFlipping() { return *s_current; }

} // namespace kite2d
