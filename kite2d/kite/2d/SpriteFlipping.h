#pragma once
// What the flip actions (FlipX, FlipY) need of a sprite: the target taken as
// a sprite, and its flip setters. The built-in answer tests the target's
// type: a sprite gets setFlippedX / setFlippedY, any other node is refused.
// Tests may install their own answer.
//
// Kite thread only.

namespace kite2d {

class Node;

class SpriteFlipping {
public:
    virtual ~SpriteFlipping() = default;
    // Flips `target` when it is a sprite and answers true; answers false,
    // doing nothing, for a null target or any other node.
    virtual bool setFlippedX(Node* target, bool flippedX);
    virtual bool setFlippedY(Node* target, bool flippedY);
};

// The answer the flip actions use (not owned; null restores the built-in
// one).
void setSpriteFlipping(SpriteFlipping* flipping);
SpriteFlipping& spriteFlipping();

} // namespace kite2d
