// Colour and opacity, and their cascading from parents to children.
#include "kite/2d/Node.h"

namespace kite2d {

namespace {
// own × parent / 255, in double precision, truncated toward zero.
uint8_t blend(uint8_t own, uint8_t parent) { return static_cast<uint8_t>(own * parent / 255.0); }
} // namespace

void Node::setOpacity(uint8_t opacity) {
    // The displayed value set here is provisional; the cascade below recomputes it from the real
    // opacity and the parent.
    _displayedOpacity = _realOpacity = opacity;
    updateCascadeOpacity();
}

// The parent counts only while it cascades. Otherwise 255 stands in for it, so the node shows its
// own opacity.
void Node::updateCascadeOpacity() {
    uint8_t parentOpacity = 255;
    if (_parent != nullptr && _parent->isCascadeOpacityEnabled())
        parentOpacity = _parent->getDisplayedOpacity();
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // Computed from the real opacity, not the last displayed one, so repeated calls don't
    // compound. With 200 under 128 this node shows 100, and a child of 128 then gets 128 × 100 /
    // 255, shown as 50.
    _displayedOpacity = blend(_realOpacity, parentOpacity);
    updateColor();
    if (_cascadeOpacityEnabled)
        for (size_t i = 0; i < _children.size(); ++i)
            if (Node* child = _children[i])
                child->updateDisplayedOpacity(_displayedOpacity);
}

void Node::setCascadeOpacityEnabled(bool cascadeOpacityEnabled) {
    if (_cascadeOpacityEnabled == cascadeOpacityEnabled)
        return;
    // Set before the update, because updateDisplayedOpacity reads the flag to decide whether to go
    // on to the children.
    _cascadeOpacityEnabled = cascadeOpacityEnabled;
    if (cascadeOpacityEnabled)
        updateCascadeOpacity();
    else
        disableCascadeOpacity();
}

void Node::disableCascadeOpacity() {
    _displayedOpacity = _realOpacity;
    // 255 takes this node's share out of each child. A child that cascades itself passes its new
    // value further down.
    for (size_t i = 0; i < _children.size(); ++i)
        if (Node* child = _children[i])
            child->updateDisplayedOpacity(255);
}

void Node::setColor(const Color3B& color) {
    _displayedColor = _realColor = color;
    updateCascadeColor();
}

void Node::updateCascadeColor() {
    Color3B parentColor = Color3B::WHITE;
    if (_parent != nullptr && _parent->isCascadeColorEnabled())
        parentColor = _parent->getDisplayedColor();
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    // Each channel is scaled separately, so a red parent (255, 0, 0) leaves only the red part of a
    // child's colour.
    _displayedColor.r = blend(_realColor.r, parentColor.r);
    _displayedColor.g = blend(_realColor.g, parentColor.g);
    _displayedColor.b = blend(_realColor.b, parentColor.b);
    updateColor();
    if (_cascadeColorEnabled)
        for (size_t i = 0; i < _children.size(); ++i)
            if (Node* child = _children[i])
                child->updateDisplayedColor(_displayedColor);
}

void Node::setCascadeColorEnabled(bool cascadeColorEnabled) {
    if (_cascadeColorEnabled == cascadeColorEnabled)
        return;
    _cascadeColorEnabled = cascadeColorEnabled;
    if (cascadeColorEnabled)
        updateCascadeColor();
    else
        disableCascadeColor();
}

void Node::disableCascadeColor() {
    // White is the neutral parent colour, as 255 is for opacity: the children return to their own
    // colours.
    for (size_t i = 0; i < _children.size(); ++i)
        if (Node* child = _children[i])
            child->updateDisplayedColor(Color3B::WHITE);
}

} // namespace kite2d
