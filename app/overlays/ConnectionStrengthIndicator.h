#pragma once
// ConnectionStrengthIndicator: the signal-bars picture in the top-right
// corner showing the session's connection health (0..4). One node, added to
// the parent (the scene) at the z-order given, holds the picture of the
// current level ("signal00.png".."signal04.png"); Update swaps it when the
// level changes and keeps it for anything outside 0..4 (-1: no health yet).
//
// Placement: scaled once like a menu button of the size reference (kept
// after), the picture's top-right corner a border in from the screen's,
// or, with a fixed offset (set when the avatar shows), beside the avatar.
// A missing level picture leaves that level without a picture; without the
// level-0 picture, the first picture that loaded sets the scale.
//
// Kite thread only.

#include "kite/math/Size.h"
#include "kite/math/Vec2.h"

#include <array>

namespace kite2d {
class Node;
class Sprite;
} // namespace kite2d

class ConnectionStrengthIndicator {
public:
    static constexpr int kLevels = 5;

    // Builds the node and the pictures and shows `initialLevel`. The parent
    // is not owned; it must outlive the indicator or the indicator must be
    // destroyed first (the scene deletes it at session end).
    ConnectionStrengthIndicator(kite2d::Node* parent, int zOrder, int initialLevel, int sizeReference);
    virtual ~ConnectionStrengthIndicator();
    ConnectionStrengthIndicator(const ConnectionStrengthIndicator&) = delete;
    ConnectionStrengthIndicator& operator=(const ConnectionStrengthIndicator&) = delete;

    void Update(int level);
    // Taken into account by the next Recalculate; (0, 0) places it in the
    // corner.
    void SetFixedOffset(const kite2d::Vec2& offset) { m_fixedOffset = offset; }
    void Recalculate(const kite2d::Size& size);
    // The avatar display's resized callback: the offset becomes (half the
    // avatar's width + the border, the avatar's height) and the indicator
    // moves at once; a cleared avatar (zero size) puts it back in the
    // corner. A zero screen size means the current native UI size.
    void PlaceBesideAvatar(const kite2d::Size& avatar, const kite2d::Size& screen);

    int GetLevel() const { return m_level; }
    kite2d::Node* GetNode() const { return m_node; }
    float GetScale() const { return m_scale; }
    // The picture shown now, or null.
    kite2d::Sprite* GetShownSprite() const;

private:
    // The picture whose size places the indicator: level 0's, or the first
    // that loaded.
    kite2d::Sprite* ReferenceSprite() const;

    int m_level = -1;
    kite2d::Node* m_parent;
    kite2d::Node* m_node = nullptr;
    float m_scale = -1;
    int m_sizeReference;
    kite2d::Vec2 m_fixedOffset;
    std::array<kite2d::Sprite*, kLevels> m_sprites{};
};
