/*
 * Shows one of five preloaded signal pictures under a single node. The constructor loads and
 * retains the pictures, Update swaps the node's child, and Recalculate places the node. Since the
 * scale and the size come from one reference picture, a level change needs no new layout.
 */
#include "app/overlays/ConnectionStrengthIndicator.h"

#include "app/scene/NativeUIMetrics.h"
#include "kite/2d/Sprite.h"
#include "log/QVLog.h"
#include "log/QVLogTopics.h"

#include <cstdio>

using namespace kite2d;

ConnectionStrengthIndicator::ConnectionStrengthIndicator(Node* parent, int zOrder, int initialLevel, int sizeReference)
    : m_parent(parent), m_sizeReference(sizeReference) {
    // The indicator's own reference keeps the node valid until the destructor, even if the parent
    // drops it first.
    m_node = Node::create("ConnectionStrengthIndicator");
    if (m_node) {
        m_node->retain();
        if (m_parent)
            m_parent->addChild(m_node, zOrder);
    }
    for (int level = 0; level < kLevels; ++level) {
        char file[16];
        std::snprintf(file, sizeof file, "signal0%d.png", level);
        Sprite* sprite = Sprite::create(file);
        if (sprite == nullptr) {
            QVLogLine(ERROR, "Connection indicator picture '%s' missing. Reinstall?", file);
            continue;
        }
        sprite->retain();
        sprite->setName("SignalLevelIndicator");
        // Bottom-left corner at the node's origin.
        sprite->setPosition(sprite->getContentSize().width / 2, sprite->getContentSize().height / 2);
        m_sprites[level] = sprite;
    }
    // m_level is still -1 here, so any level from 0 to 4 counts as a change; an initial -1 leaves
    // the node empty.
    Update(initialLevel);
}

ConnectionStrengthIndicator::~ConnectionStrengthIndicator() {
    if (m_node) {
        if (m_node->getParent())
            m_node->removeFromParentAndCleanup(true);
        m_node->release();
    }
    for (Sprite*& sprite : m_sprites)
        if (sprite) {
            sprite->release();
            sprite = nullptr;
        }
}

Sprite* ConnectionStrengthIndicator::GetShownSprite() const {
    return m_level >= 0 && m_level < kLevels ? m_sprites[m_level] : nullptr;
}

Sprite* ConnectionStrengthIndicator::ReferenceSprite() const {
    for (Sprite* sprite : m_sprites)
        if (sprite && sprite->getContentSize().height > 0)
            return sprite;
    return nullptr;
}

void ConnectionStrengthIndicator::Update(int level) {
    if (level < 0 || level >= kLevels || level == m_level) {
        QVLogLine(LOG_CONNECTION_QUALITY, "Connection: Unchanged at %d vs %d", m_level, level);
        return;
    }
    if (m_node == nullptr)
        return;
    // This detaches the old picture without destroying it, because m_sprites holds a reference to
    // each one.
    m_node->removeAllChildren();
    if (Sprite* sprite = m_sprites[level])
        m_node->addChild(sprite, 0, sprite->getName());
    QVLogLine(LOG_CONNECTION_QUALITY, "Connection: Updated from %d to %d", m_level, level);
    // The level is recorded even when its picture is missing; GetShownSprite then returns null.
    m_level = level;
}

void ConnectionStrengthIndicator::Recalculate(const Size& size) {
    Sprite* reference = ReferenceSprite();
    if (m_node == nullptr || reference == nullptr)
        return;
    const Size content = reference->getContentSize();
    // m_scale starts at -1, so only the first call that gets this far sets it; later sizes only
    // move the node.
    if (!(m_scale > 0)) {
        m_scale = ScaleForMenuButton(size, content.height, m_sizeReference / 4);
        m_node->setScale(m_scale);
    }
    const float sw = content.width * m_scale;
    const float sh = content.height * m_scale;
    const float b = static_cast<float>(GetNativeUIBorder(size));
    // An x offset below one pixel counts as none. Example for the other branch: screen 1920 x
    // 1080, border 20, picture 40 x 40 and avatar 200 x 100 give the offset (120, 100) and the
    // position (1760, 900).
    if (static_cast<int>(m_fixedOffset.x) == 0)
        m_node->setPosition(size.width - sw - b, size.height - sh - b);
    else
        m_node->setPosition(size.width - m_fixedOffset.x - sw / 2 - b, size.height - m_fixedOffset.y - 1.5f * sh - b);
}

void ConnectionStrengthIndicator::PlaceBesideAvatar(const Size& avatar, const Size& screen) {
    const Size ui = screen.width > 0 && screen.height > 0 ? screen : GetNativeUISize();
    // Without an avatar the offset must be (0, 0): (border, 0) would move
    // the picture half past the right edge.
    if (avatar.width > 0 && avatar.height > 0)
        SetFixedOffset(Vec2(avatar.width / 2 + static_cast<float>(GetNativeUIBorder(ui)), avatar.height));
    else
        SetFixedOffset(Vec2::ZERO);
    Recalculate(ui);
}
