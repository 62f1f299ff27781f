#pragma once
// What a NodeGrid asks of the grid effect it captures its drawing for:
// kite2d::GridBase (kite/2d/Grid.h) implements it; the node tests install
// recording fakes.
//
// The node holds one reference on its effect. Kite thread only; the two
// draw calls run with the GL context current, from the node's render
// commands.

#include "kite/base/Ref.h"

namespace kite2d {

class Node;

class NodeGridEffect : public Ref {
public:
    ~NodeGridEffect() override = default;

    // An inactive effect leaves the node drawing normally.
    virtual bool isActive() const = 0;
    // Switches the Director to the effect's 2D projection for the capture;
    // the node restores the Director's own kind afterwards.
    virtual void set2DProjection() = 0;
    // Starts capturing what is drawn next.
    virtual void beforeDraw() = 0;
    // Ends the capture and draws the effect; `target` is the node.
    virtual void afterDraw(Node* target) = 0;

protected:
    NodeGridEffect() = default;
};

} // namespace kite2d
