#pragma once
// kite2d::__LayerRGBA: a layer that also offers the older colour-and-opacity
// interface (__RGBAProtocol) by forwarding every call to the node's own
// operation of the same name. Kept for older code; nothing here makes one.
// Kite thread only.

#include "kite/2d/Layer.h"
#include "kite/2d/NodeRGBA.h"

namespace kite2d {

class __LayerRGBA : public Layer, public __RGBAProtocol {
public:
    // Constructed and init; autoreleased, or null when allocation or init
    // fails.
    static __LayerRGBA* create();

    __LayerRGBA() = default;

    uint8_t getOpacity() const override { return Layer::getOpacity(); }
    uint8_t getDisplayedOpacity() const override { return Layer::getDisplayedOpacity(); }
    void setOpacity(uint8_t opacity) override { Layer::setOpacity(opacity); }
    void updateDisplayedOpacity(uint8_t parentOpacity) override { Layer::updateDisplayedOpacity(parentOpacity); }
    bool isCascadeOpacityEnabled() const override { return Layer::isCascadeOpacityEnabled(); }
    void setCascadeOpacityEnabled(bool enabled) override { Layer::setCascadeOpacityEnabled(enabled); }

    const Color3B& getColor() const override { return Layer::getColor(); }
    const Color3B& getDisplayedColor() const override { return Layer::getDisplayedColor(); }
    void setColor(const Color3B& color) override { Layer::setColor(color); }
    void updateDisplayedColor(const Color3B& parentColor) override { Layer::updateDisplayedColor(parentColor); }
    bool isCascadeColorEnabled() const override { return Layer::isCascadeColorEnabled(); }
    void setCascadeColorEnabled(bool enabled) override { Layer::setCascadeColorEnabled(enabled); }

    void setOpacityModifyRGB(bool value) override { Layer::setOpacityModifyRGB(value); }
    bool isOpacityModifyRGB() const override { return Layer::isOpacityModifyRGB(); }
};

} // namespace kite2d
