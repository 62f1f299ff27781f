/*
 * Builds the overlay's labels, sprites and buttons and moves them in and out of the node tree. A
 * maker answers null when its font or picture is missing, and Attach, Detach and DropRetained
 * accept null, so calls can be nested without checks and a missing piece simply drops out. Nodes
 * are handed out without a retain: a caller that keeps one must retain it, and DropRetained gives
 * that reference back.
 */
#include "app/profiler/DebugGraphNodes.h"

#include "kite/2d/Label.h"
#include "kite/2d/Sprite.h"
#include "kite/platform/FileUtils.h"
#include "kite/ui/Button.h"
#include "log/QVLog.h"

namespace vortelune::profiler {

namespace {

bool Exists(const std::string& file) {
    if (kite2d::FileUtils::getInstance()->isFileExist(file))
        return true;
    QVLogLine(ERROR, "Profiler: missing picture %s", file.c_str());
    return false;
}

} // namespace

kite2d::Label* MakeLabel(const std::string& text, float size, const kite2d::Vec2& at, const std::string& name) {
    kite2d::Label* label = kite2d::Label::createWithTTF(text, kProfilerFont, size);
    if (label == nullptr) {
        QVLogLine(ERROR, "Profiler: missing font %s", kProfilerFont);
        return nullptr;
    }
    label->setTextColor(kite2d::Color4B(255, 255, 255, 255));
    label->setAnchorPoint(kite2d::Vec2(0, 0));
    label->setPosition(at);
    if (!name.empty())
        label->setName(name);
    return label;
}

kite2d::Sprite* MakeSprite(const std::string& image) {
    if (!Exists(image))
        return nullptr;
    return kite2d::Sprite::create(image);
}

kite2d::ui::Button* MakeButton(const std::string& image, bool zoom) {
    if (!Exists(image))
        return nullptr;
    kite2d::ui::Button* button = kite2d::ui::Button::create(image);
    if (button != nullptr)
        button->setPressedActionEnabled(zoom);
    return button;
}

bool Attach(kite2d::Node* parent, kite2d::Node* child, int z) {
    if (parent == nullptr || child == nullptr)
        return false;
    parent->addChild(child, z);
    return true;
}

void Detach(kite2d::Node* node) {
    if (node != nullptr && node->getParent() != nullptr)
        node->removeFromParentAndCleanup(false);
}

// Only for nodes the caller has retained, since the release here pairs with that retain. The
// parent's reference goes first, so the node may be freed by the release and the pointer must not
// be used afterwards.
void DropRetained(kite2d::Node* node) {
    if (node == nullptr)
        return;
    Detach(node);
    node->release();
}

} // namespace vortelune::profiler
