#include "kite/2d/SpriteFlipping.h"

namespace kite2d {

namespace {

SpriteFlipping s_builtIn;
SpriteFlipping* s_current = &s_builtIn;

} // namespace

// No sprite kind exists yet, so no node can be flipped.
bool SpriteFlipping::setFlippedX(Node* /*target*/, bool /*flippedX*/) { return false; }

bool SpriteFlipping::setFlippedY(Node* /*target*/, bool /*flippedY*/) { return false; }

void setSpriteFlipping(SpriteFlipping* flipping) { s_current = flipping != nullptr ? flipping : &s_builtIn; }

SpriteFlipping& spriteFlipping() { return *s_current; }

} // namespace kite2d
