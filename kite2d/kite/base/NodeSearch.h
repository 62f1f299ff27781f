#pragma once
// Finding nodes below a node by name or tag, and the on-screen box of a
// node with its visible subtree. Kite thread (they walk the scene graph).

#include "kite/math/Rect.h"

#include <string>
#include <vector>

namespace kite2d {

class Node;

namespace utils {

// Every node Node::enumerateChildren reports for `name` (its pattern
// syntax), in the order reported.
std::vector<Node*> findChildren(const Node& node, const std::string& name);

// The first node of that name below `levelRoot`: each level's direct
// children before the search descends, child by child. Null for a null
// root, an empty name, or no match.
Node* findChild(Node* levelRoot, const std::string& name);
// The same by tag; null also for the invalid tag -1.
Node* findChild(Node* levelRoot, int tag);

// The union, in world coordinates, of the node's own content rectangle and
// its visible children's cascade boxes, each taken only when both its width
// and height are above 0; the zero rectangle when none is.
Rect getCascadeBoundingBox(const Node* node);

} // namespace utils
} // namespace kite2d
