#pragma once
// OverlayLayerHost: what an overlay needs of the main scene to show its
// nodes: adding a node at one of the scene's screen layers (SCREEN_LAYERS,
// the z-orders under its native node) and taking it off again. The main
// scene implements it with its AddChildLayer and RemoveChildLayer.
//
// Kite thread only. Neither call takes ownership: the parent retains the
// node while it is a child, as for any engine node.

#include "app/overlays/ScreenLayers.h"

#include <string>

namespace kite2d {
class Node;
}

class OverlayLayerHost {
public:
    // An empty name keeps the node's own name; a node already shown stays
    // where it is.
    virtual void AddChildLayer(kite2d::Node* node, SCREEN_LAYERS layer, const std::string& name) = 0;
    virtual void RemoveChildLayer(kite2d::Node* node, bool cleanup) = 0;

protected:
    ~OverlayLayerHost() = default;
};
