#pragma once
// kite2d::ComponentContainer: the components of one node, by name. The node
// makes it on its first addComponent (newNodeComponentContainer), owns it
// and deletes it in its destructor. Each component held is retained once.
//
// The walks (update, onEnter, onExit) go over a snapshot of the components,
// each retained for the walk, so a hook may add or remove components: one
// removed meanwhile is skipped, one added meanwhile waits for the next walk.
// Iteration order is the hash map's and not defined.
//
// Kite thread only.

#include "kite/2d/NodeComponentContainer.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace kite2d {

class ComponentContainer : public NodeComponentContainer {
public:
    // The owner is not retained; it stays set for the container's life.
    explicit ComponentContainer(Node* owner);
    // Releases what is still held, without the remove hooks (the node's
    // destructor calls removeAll first).
    ~ComponentContainer() override;

    Component* get(const std::string& name) const override;
    // False, nothing changed, for null or a name already held; else the
    // component is retained, given the owner and told onAdd.
    bool add(Component* component) override;
    // The component leaves the map, is told onRemove, loses its owner and is
    // released. The owner's per-frame update stays scheduled.
    bool remove(const std::string& name) override;
    bool remove(Component* component) override;
    // Every component is told onRemove, loses its owner and is released;
    // then the owner's per-frame update is unscheduled.
    void removeAll() override;
    bool isEmpty() const override { return _components.empty(); }
    // Every component's update, with the owner retained meanwhile: an update
    // that drops the last other reference to the node does not destroy it
    // (or this container) before the walk ends.
    void visit(float delta) override;
    void onEnter() override;
    void onExit() override;

    size_t size() const { return _components.size(); }

private:
    ComponentContainer(const ComponentContainer&) = delete;
    ComponentContainer& operator=(const ComponentContainer&) = delete;

    // The components now held, each retained; the caller releases them.
    std::vector<Component*> retainedSnapshot() const;
    // Whether this very component is still held under its name.
    bool holds(const Component* component) const;

    std::unordered_map<std::string, Component*> _components;
    Node* _owner;
};

} // namespace kite2d
