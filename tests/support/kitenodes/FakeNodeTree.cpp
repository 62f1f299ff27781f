/*
 * Builds a node tree breadth first, using the list of nodes made so far as the queue of parents.
 */
#include "support/kitenodes/FakeNodeTree.h"

#include <string>

namespace kitetest {

std::vector<FakeNode*> buildTree(FakeScene* root, int count, int fanout) {
    std::vector<FakeNode*> nodes;
    nodes.reserve(static_cast<size_t>(count));
    size_t parentIndex = 0;
    int childrenOfParent = 0;
    for (int i = 0; i < count; ++i) {
        const int localZ = (i % 5) - 2;
        const std::string name = "n" + std::to_string(i);
        FakeNode* node = nullptr;
        if (static_cast<int>(nodes.size()) < fanout) {
            node = root->addNew<FakeNode>(name, localZ);
        } else {
            // The current parent is full, so the next node in creation order takes over. With
            // fanout 2, n0 and n1 hang from the root, n2 and n3 from n0, n4 and n5 from n1.
            if (childrenOfParent == fanout) {
                ++parentIndex;
                childrenOfParent = 0;
            }
            node = nodes[parentIndex]->addNew<FakeNode>(name, localZ);
            ++childrenOfParent;
        }
        node->setGlobalZOrder(i % 3 == 2 ? 1.0f : 0.0f);
        nodes.push_back(node);
    }
    return nodes;
}

} // namespace kitetest
