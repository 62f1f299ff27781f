#pragma once
// OverlayLayerHost: what an overlay needs of the main scene to show its
// nodes: adding a node at one of the scene's screen layers (z-orders under
// its native node: 5 HUDs and the connection indicator, 6 the avatar, 7 the
// challenge grey-out, 8 the challenge animation) and taking it off again.
// The main scene implements it with its AddChildLayer and RemoveChildLayer.
//
// Kite thread only. Neither call takes ownership: the parent retains the
// node while it is a child, as for any engine node.

#include <string>

namespace kite2d {
class Node;
}

class OverlayLayerHost {
public:
    // Layers the overlays here use.
    static constexpr int kHUDLayer = 5;
    static constexpr int kAvatarLayer = 6;
    static constexpr int kChallengeIntroLayer = 7;
    static constexpr int kChallengeAnimationLayer = 8;

    // An empty name keeps the node's own name; a node already shown stays
    // where it is.
    virtual void AddChildLayer(kite2d::Node* node, int layer, const std::string& name) = 0;
    virtual void RemoveChildLayer(kite2d::Node* node, bool cleanup) = 0;

protected:
    ~OverlayLayerHost() = default;
};
