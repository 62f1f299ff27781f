#pragma once
// kite2d::ProtectedNode: a node with a second child list its users cannot
// reach through the ordinary child operations. Widgets keep their own
// building blocks there (backgrounds, labels, renderers) apart from the
// children their users add.
//
// Protected children enter, exit, clean up, take colour, opacity, camera
// mask and global z order with the node, and are drawn merged with the
// ordinary children by local z order: behind the node, ordinary children
// with a negative z order come before protected ones; in front of it,
// protected children come before ordinary ones. Protected children always
// receive the node's displayed colour and opacity, cascading or not.
//
// The visit recomputes the transform and pushes the matrix stack on every
// frame, drawn or not.
//
// Each protected child is retained once. Kite thread only.

#include "kite/2d/Node.h"
#include "kite/base/Vector.h"

namespace kite2d {

class ProtectedNode : public Node {
public:
    // Autoreleased; null when allocation fails.
    static ProtectedNode* create();

    // Removes the protected children with cleanup.
    ~ProtectedNode() override;

    // Null children and children with a parent are refused with a log line.
    // The child takes the z order, the tag, this node's global z order and
    // this node as parent, and enters at once when this node runs.
    virtual void addProtectedChild(Node* child);
    virtual void addProtectedChild(Node* child, int localZOrder);
    virtual void addProtectedChild(Node* child, int localZOrder, int tag);
    // The first protected child with that tag, or null.
    virtual Node* getProtectedChildByTag(int tag);
    // Nothing when the child is not protected here. A running child exits
    // first; with cleanup its actions and timers go.
    virtual void removeProtectedChild(Node* child, bool cleanup);
    virtual void removeProtectedChildByTag(int tag, bool cleanup);
    virtual void removeAllProtectedChildren();
    virtual void removeAllProtectedChildrenWithCleanup(bool cleanup);
    // A new order of arrival and the z order for a protected child.
    virtual void reorderProtectedChild(Node* child, int localZOrder);
    // By z order, then order of arrival, when the list was marked dirty.
    virtual void sortAllProtectedChildren();

    // Appends and retains the child with that z order; no parent, tag or
    // life cycle.
    void insertProtectedChild(Node* child, int localZOrder);

    const Vector<Node*>& getProtectedChildren() const { return _protectedChildren; }

    using Node::visit;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    void setGlobalZOrder(float globalZOrder) override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onExitTransitionDidStart() override;
    void cleanup() override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void setCameraMask(unsigned short mask, bool applyChildren = true) override;
    void disableCascadeOpacity() override;
    void disableCascadeColor() override;

protected:
    ProtectedNode() = default;

    Vector<Node*> _protectedChildren;
    bool _reorderProtectedChildDirty = false;
};

} // namespace kite2d
