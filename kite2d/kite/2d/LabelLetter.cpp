/*
 * Puts a letter's geometry and colour into one quad of the texture atlas. updateTransform sets the
 * corner positions and updateColor the corner colours of the same _quad, and both upload it whole
 * at _atlasIndex, so each sends along what the other wrote last. Hiding a letter goes through
 * updateColor as zero opacity, and setGlyphPart changes the texture rectangle together with the
 * offset from the centre.
 */
#include "kite/2d/LabelLetter.h"

#include "kite/renderer/TextureAtlas.h"

namespace kite2d {

LabelLetter* LabelLetter::create() {
    auto* letter = new (std::nothrow) LabelLetter();
    if (letter && letter->init()) {
        letter->autorelease();
        return letter;
    }
    delete letter;
    return nullptr;
}

// _letterVisible stays true here, because the qualified call reaches the sprite's flag and
// bypasses the override, which would turn the quad transparent.
LabelLetter* LabelLetter::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    auto* letter = new (std::nothrow) LabelLetter();
    if (letter && letter->initWithTexture(texture, rect, rotated)) {
        // The sprite itself never shows: its quad lives in the label's batch.
        letter->Sprite::setVisible(false);
        letter->autorelease();
        return letter;
    }
    delete letter;
    return nullptr;
}

void LabelLetter::updateTransform() {
    if (isDirty()) {
        _transformToBatch = getNodeToParentTransform();
        const Mat4& m = _transformToBatch;
        const float x1 = _offsetPosition.x;
        const float y1 = _offsetPosition.y;
        const float x2 = x1 + _rect.size.width;
        const float y2 = y1 + _rect.size.height;
        const float z = getPositionZ();
        auto corner = [&m, z](float x, float y) {
            return Vec3(x * m.m[0] + y * m.m[4] + m.m[12], x * m.m[1] + y * m.m[5] + m.m[13], z);
        };
        _quad.bl.vertices = corner(x1, y1);
        _quad.br.vertices = corner(x2, y1);
        _quad.tl.vertices = corner(x1, y2);
        _quad.tr.vertices = corner(x2, y2);
        if (_textureAtlas)
            _textureAtlas->updateQuad(&_quad, _atlasIndex);
        _recursiveDirty = false;
        setDirty(false);
    }
    Node::updateTransform();
}

void LabelLetter::updateColor() {
    if (!_textureAtlas)
        return;
    Color4B color(getDisplayedColor().r, getDisplayedColor().g, getDisplayedColor().b,
                  _letterVisible ? getDisplayedOpacity() : 0);
    if (_opacityModifyRGB) {
        // At alpha 128 a channel of 200 becomes 100; a hidden letter's channels all become 0.
        color.r = static_cast<uint8_t>(color.r * color.a / 255.0f);
        color.g = static_cast<uint8_t>(color.g * color.a / 255.0f);
        color.b = static_cast<uint8_t>(color.b * color.a / 255.0f);
    }
    _quad.bl.colors = color;
    _quad.br.colors = color;
    _quad.tl.colors = color;
    _quad.tr.colors = color;
    _textureAtlas->updateQuad(&_quad, _atlasIndex);
}

void LabelLetter::setGlyphPart(const Rect& glyph, const Rect& part) {
    // Texture rows run downwards: what the box cut at the top is where the
    // part starts.
    const float cutTop = part.origin.y - glyph.origin.y;
    const float cutBottom = glyph.size.height - cutTop - part.size.height;
    // Moves the part's centre by half the difference of the cuts, upwards when positive. For a
    // glyph 30 high, cut by 4 at the top and 6 at the bottom, the offset is 1.
    _unflippedOffsetPositionFromCenter = Vec2(0, (cutBottom - cutTop) / 2);
    setTextureRect(part, false, glyph.size);
}

void LabelLetter::setVisible(bool visible) {
    _letterVisible = visible;
    updateColor();
}

} // namespace kite2d
