/*
 * Renders a node off screen and returns the picture as an image. The node is drawn into a texture
 * at its content size; for any other scale, a sprite of that texture is then drawn into a second
 * one. Drawing is only queued by the visits, so the queue must be run before pixels are read back.
 */
#include "kite/base/NodeCapture.h"

#include "kite/2d/Node.h"
#include "kite/base/Director.h"
#include "kite/base/Log.h"
#include "kite/base/NodeCaptureServices.h"
#include "kite/platform/Image.h"

#include <cmath>
#include <memory>

namespace kite2d {
namespace utils {

Image* captureNode(Node* startNode, float scale) {
    if (startNode == nullptr)
        return nullptr;
    const Size size = startNode->getContentSize();
    const int width = static_cast<int>(size.width);
    const int height = static_cast<int>(size.height);
    // A scale within a millionth of 1 counts as 1 and skips the second pass.
    const bool scaled = std::fabs(scale - 1.0f) >= 0.000001f;
    const int scaledWidth = static_cast<int>(size.width * scale);
    const int scaledHeight = static_cast<int>(size.height * scale);
    // Truncation can reach zero: a 1 x 1 node at scale 0.5 is refused.
    if (width <= 0 || height <= 0 || (scaled && (scaledWidth <= 0 || scaledHeight <= 0))) {
        kite2d::log("captureNode: nothing to capture at %g x %g, scale %g", size.width, size.height, scale);
        return nullptr;
    }

    Director* director = Director::getInstance();
    if (director != nullptr)
        director->setNextDeltaTimeZero(true);

    NodeCaptureServices& services = nodeCaptureServices();
    std::unique_ptr<CaptureRenderTexture> first(services.newRenderTexture(width, height));
    if (first == nullptr) {
        kite2d::log("captureNode: no render texture of %d x %d", width, height);
        return nullptr;
    }

    // The content's lower-left corner on the texture's origin.
    const Vec2 savedPosition = startNode->getPosition();
    const Vec2 anchor = startNode->getAnchorPoint();
    // With anchor (0.5, 0.5) and size 100 x 50 the position becomes (50, 25).
    startNode->setPosition(
        startNode->isIgnoreAnchorPointForPosition() ? Vec2::ZERO : Vec2(anchor.x * size.width, anchor.y * size.height));
    first->begin();
    startNode->visit();
    first->end();
    // Restored before the second pass, so its early return leaves the node in place too.
    startNode->setPosition(savedPosition);

    std::unique_ptr<CaptureRenderTexture> second;
    if (scaled) {
        // The sprite is autoreleased, so nothing here deletes it.
        Node* sprite = first->newSprite();
        second.reset(sprite != nullptr ? services.newRenderTexture(scaledWidth, scaledHeight) : nullptr);
        if (second == nullptr) {
            kite2d::log("captureNode: no render texture of %d x %d", scaledWidth, scaledHeight);
            return nullptr;
        }
        sprite->setScale(scale);
        second->begin();
        sprite->visit();
        second->end();
    }

    // Both textures must still be alive here, since the second's draw reads the first.
    services.renderQueued();
    return (second != nullptr ? second : first)->newImage();
}

void captureScreen(const std::function<void(bool, const std::string&)>& afterCaptured, const std::string& filename) {
    // Calling an empty std::function would throw, so a missing callback is skipped.
    if (afterCaptured)
        afterCaptured(false, filename);
}

} // namespace utils
} // namespace kite2d
