/*
 * Searches a node's subtree by name or tag and measures the area it covers. The searches and the
 * bounding box recurse through getChildren, while findChildren leaves the walk to the node.
 */
#include "kite/base/NodeSearch.h"

#include "kite/2d/Node.h"
#include "kite/math/AffineTransform.h"

namespace kite2d {
namespace utils {

std::vector<Node*> findChildren(const Node& node, const std::string& name) {
    std::vector<Node*> found;
    node.enumerateChildren(name, [&found](Node* child) {
        found.push_back(child);
        // False asks for the enumeration to go on after a match.
        return false;
    });
    return found;
}

Node* findChild(Node* levelRoot, const std::string& name) {
    if (levelRoot == nullptr || name.empty())
        return nullptr;
    if (Node* direct = levelRoot->getChildByName(name))
        return direct;
    // Reached only when no direct child matches, so a direct child wins over a deeper node under
    // an earlier sibling.
    for (Node* child : levelRoot->getChildren())
        if (Node* found = findChild(child, name))
            return found;
    return nullptr;
}

Node* findChild(Node* levelRoot, int tag) {
    if (levelRoot == nullptr || tag == Node::INVALID_TAG)
        return nullptr;
    if (Node* direct = levelRoot->getChildByTag(tag))
        return direct;
    for (Node* child : levelRoot->getChildren())
        if (Node* found = findChild(child, tag))
            return found;
    return nullptr;
}

namespace {

// The first box is copied, not merged: merging (100, 100, 20, 20) into the zero rectangle would
// stretch the result to the origin.
void take(const Rect& box, bool* taken, Rect* result) {
    if (!(box.size.width > 0 && box.size.height > 0))
        return;
    if (*taken) {
        result->merge(box);
    } else {
        *result = box;
        *taken = true;
    }
}

} // namespace

// The visibility of node itself is not tested, only that of its descendants.
Rect getCascadeBoundingBox(const Node* node) {
    Rect result = Rect::ZERO;
    if (node == nullptr)
        return result;
    bool taken = false;
    for (const Node* child : node->getChildren())
        if (child->isVisible())
            take(getCascadeBoundingBox(child), &taken, &result);
    const Size& size = node->getContentSize();
    if (size.width > 0 && size.height > 0)
        take(RectApplyAffineTransform(Rect(0, 0, size.width, size.height), node->getNodeToWorldAffineTransform()),
             &taken, &result);
    return result;
}

} // namespace utils
} // namespace kite2d
