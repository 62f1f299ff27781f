#pragma once
// kite2d::MeshMaterial: what mesh commands and passes need of a 3D
// material. The engine has no material, technique or mesh classes: code
// that draws meshes supplies its material as a render state (the root of
// its passes' parent chain: pass -> technique -> material) implementing
// this interface.
//
// Kite thread only.

#include <vector>

namespace kite2d {

class Node;
class Pass;

class MeshMaterial {
public:
    virtual ~MeshMaterial() = default;
    // The passes of the current technique, in drawing order (not owned).
    virtual const std::vector<Pass*>& getPasses() const = 0;
    // The node the material is drawn for: a pass without a program state
    // uses the node's. May be null.
    virtual Node* getTarget() const = 0;
};

} // namespace kite2d
