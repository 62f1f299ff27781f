#pragma once
// kite2d::LabelLetter: the sprite Label::getLetter hands out for one letter.
// It is never drawn itself (the letter is a quad of the label's page batch):
// its transform and colour are written into that quad, and setVisible hides
// the quad (opacity 0) without touching the node's own visibility.
//
// Kite thread only.

#include "kite/2d/Sprite.h"

namespace kite2d {

class LabelLetter : public Sprite {
public:
    // A letter without glyph image (a space); autoreleased, null on failure.
    static LabelLetter* create();
    // A letter showing `rect` (points) of the page texture; autoreleased.
    static LabelLetter* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);

    LabelLetter() { _letterVisible = true; }
    ~LabelLetter() override = default;

    // Quad corners from the node-to-parent transform when dirty, written at
    // the atlas index; then the children.
    void updateTransform() override;
    // Displayed opacity (0 while hidden), premultiplied when opacity modifies
    // RGB, written at the atlas index. Nothing without an atlas.
    void updateColor() override;
    void setVisible(bool visible) override;
    // Shows `part` of `glyph` (texture rectangles, points), the part the
    // label's box leaves of it, in its place inside the glyph's box; the
    // letter's size stays the glyph's.
    void setGlyphPart(const Rect& glyph, const Rect& part);
    bool isLetterVisible() const { return _letterVisible; }
    // Letters are drawn by their label.
    void draw(Renderer* /*renderer*/, const Mat4& /*transform*/, uint32_t /*flags*/) override {}

private:
    bool _letterVisible = true;
};

} // namespace kite2d
