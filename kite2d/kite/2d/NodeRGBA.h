/*
 * Lets code that knows only the abstract colour-and-opacity interface drive a real node. The
 * adapter adds no state: a value set through the interface and one set through Node land in the
 * same fields, and the cascade in NodeColor.cpp works on them either way.
 */
#pragma once
// kite2d::__RGBAProtocol, the colour-and-opacity interface of older node
// code, and kite2d::__NodeRGBA, a Node that offers it by forwarding every
// call to the Node operation of the same name. Kept for compatibility;
// nothing here makes one. Kite thread only.

#include "kite/2d/Node.h"

namespace kite2d {

// Has no retain or release, so a pointer of this type does not keep the node alive; its holder
// needs a reference through Node.
class __RGBAProtocol {
public:
    virtual ~__RGBAProtocol() = default;
    virtual void setColor(const Color3B& color) = 0;
    virtual const Color3B& getColor() const = 0;
    virtual const Color3B& getDisplayedColor() const = 0;
    virtual uint8_t getDisplayedOpacity() const = 0;
    virtual uint8_t getOpacity() const = 0;
    virtual void setOpacity(uint8_t opacity) = 0;
    virtual void setOpacityModifyRGB(bool value) = 0;
    virtual bool isOpacityModifyRGB() const = 0;
    virtual bool isCascadeColorEnabled() const = 0;
    virtual void setCascadeColorEnabled(bool cascadeColorEnabled) = 0;
    // Takes the parent's displayed colour to blend with, not a new colour for the node; getColor
    // is unaffected.
    virtual void updateDisplayedColor(const Color3B& color) = 0;
    virtual bool isCascadeOpacityEnabled() const = 0;
    virtual void setCascadeOpacityEnabled(bool cascadeOpacityEnabled) = 0;
    // Likewise the parent's share: a node with opacity 200 given 128 displays 100, while
    // getOpacity still returns 200.
    virtual void updateDisplayedOpacity(uint8_t opacity) = 0;
};

// Both bases declare these names, so without the overrides the interface would stay abstract and a
// plain call such as setColor on this class would be ambiguous.
class __NodeRGBA : public Node, public __RGBAProtocol {
public:
    __NodeRGBA() = default;

    // The Node:: qualifier, here and in the forwards below, calls the base version directly; an
    // unqualified call would come back to this override and recurse without end.
    void setColor(const Color3B& color) override { Node::setColor(color); }
    const Color3B& getColor() const override { return Node::getColor(); }
    const Color3B& getDisplayedColor() const override { return Node::getDisplayedColor(); }
    uint8_t getDisplayedOpacity() const override { return Node::getDisplayedOpacity(); }
    uint8_t getOpacity() const override { return Node::getOpacity(); }
    void setOpacity(uint8_t opacity) override { Node::setOpacity(opacity); }
    void setOpacityModifyRGB(bool value) override { Node::setOpacityModifyRGB(value); }
    bool isOpacityModifyRGB() const override { return Node::isOpacityModifyRGB(); }
    bool isCascadeColorEnabled() const override { return Node::isCascadeColorEnabled(); }
    void setCascadeColorEnabled(bool cascadeColorEnabled) override {
        Node::setCascadeColorEnabled(cascadeColorEnabled);
    }
    void updateDisplayedColor(const Color3B& color) override { Node::updateDisplayedColor(color); }
    bool isCascadeOpacityEnabled() const override { return Node::isCascadeOpacityEnabled(); }
    void setCascadeOpacityEnabled(bool cascadeOpacityEnabled) override {
        Node::setCascadeOpacityEnabled(cascadeOpacityEnabled);
    }
    void updateDisplayedOpacity(uint8_t opacity) override { Node::updateDisplayedOpacity(opacity); }
};

} // namespace kite2d
