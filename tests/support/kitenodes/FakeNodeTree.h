#pragma once
// A fake scene-graph tree for the event dispatcher's tests and benchmarks:
// nodes, a scene and cameras that take children, tell their parent to re-sort
// when their local Z order changes and enter and exit like real nodes. A
// child added to a running parent enters at once; a camera added under a
// scene joins the scene's camera list.
//
// Ownership: a parent holds one reference on each child; Owned<T> holds a
// root (or any node a test keeps on its own).

#include "kite/2d/Camera.h"
#include "kite/2d/Node.h"
#include "kite/2d/Scene.h"

#include "support/kitefakes/Owned.h"

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace kitetest {

// What a child asks of its parent.
class FakeParent {
public:
    virtual ~FakeParent() = default;
    virtual void markChildrenForReorder() = 0;
};

template <class Base> class FakeTree : public Base, public FakeParent {
public:
    explicit FakeTree(kite2d::EventDispatcher* dispatcher, std::string name = std::string()) : _name(std::move(name)) {
        this->setEventDispatcher(dispatcher);
        // A fake scene has only the cameras its test places: the default
        // camera a real scene makes goes.
        if constexpr (std::is_base_of<kite2d::Scene, Base>::value)
            dropDefaultCamera();
    }

    const std::string& name() const { return _name; }

    // Appends a child (retained) with that local Z order; the children are
    // re-sorted at the next sortAllChildren.
    template <class Child> Child* addChild(Child* child, int localZOrder = 0) {
        child->setLocalZOrder(localZOrder);
        child->_parent = this;
        child->retain();
        this->_children.push_back(child);
        this->_reorderChildDirty = true;
        auto* camera = dynamic_cast<kite2d::Camera*>(static_cast<kite2d::Node*>(child));
        auto* scene = dynamic_cast<kite2d::Scene*>(static_cast<kite2d::Node*>(this));
        if (camera && scene)
            camera->setScene(scene);
        if (this->isRunning())
            child->onEnter();
        return child;
    }

    // A new child of kind Child (a FakeTree), owned by this node.
    template <class Child> Child* addNew(const std::string& name, int localZOrder = 0) {
        auto* child = new Child(this->getEventDispatcher(), name);
        addChild(child, localZOrder);
        child->release();
        return child;
    }

    // An absent entry in the child list, which every walk must skip.
    void addAbsentChild() { this->_children.push_back(nullptr); }

    // Takes a child out (exiting it when this node runs) and releases it.
    void removeChild(kite2d::Node* child) {
        for (auto it = this->_children.begin(); it != this->_children.end(); ++it) {
            if (*it != child)
                continue;
            if (this->isRunning())
                child->onExit();
            this->_children.erase(it);
            child->release();
            return;
        }
    }

    void setLocalZOrder(int localZOrder) override {
        if (localZOrder == this->getLocalZOrder())
            return;
        Base::setLocalZOrder(localZOrder);
        if (_parent)
            _parent->markChildrenForReorder();
    }

    void markChildrenForReorder() override { this->_reorderChildDirty = true; }

private:
    template <class> friend class FakeTree;

    void dropDefaultCamera() {
        kite2d::Node* camera = this->_defaultCamera;
        this->_defaultCamera = nullptr;
        for (auto it = this->_children.begin(); it != this->_children.end(); ++it) {
            if (*it == camera) {
                this->_children.erase(it);
                camera->setParent(nullptr);
                camera->release();
                return;
            }
        }
    }

    std::string _name;
    FakeParent* _parent = nullptr; // not retained
};

using FakeNode = FakeTree<kite2d::Node>;
using FakeScene = FakeTree<kite2d::Scene>;
using FakeCamera = FakeTree<kite2d::Camera>;

// A complete tree for benchmarks and larger tests: `count` nodes below the
// root, breadth first, each parent with up to `fanout` children; local Z
// orders cycle through -2..2 and global Z orders through 0, 0, 1, so the
// sort has work at every level. Returns the nodes in creation order.
std::vector<FakeNode*> buildTree(FakeScene* root, int count, int fanout);

} // namespace kitetest
