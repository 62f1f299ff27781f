/*
 * Makes autoreleased __LayerRGBA objects; a failed init deletes the object and gives null.
 */
#include "kite/2d/LayerRGBA.h"

#include <new>

namespace kite2d {

__LayerRGBA* __LayerRGBA::create() {
    auto* layer = new (std::nothrow) __LayerRGBA();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

} // namespace kite2d
