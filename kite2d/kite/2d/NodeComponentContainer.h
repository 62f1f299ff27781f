#pragma once
// What a node asks of the container it keeps its components in. The node
// makes its container on its first addComponent (through
// newNodeComponentContainer), owns it and deletes it in its destructor; it
// forwards its update, onEnter and onExit to the container while the
// container holds components.
//
// newNodeComponentContainer makes a kite2d::ComponentContainer
// (ComponentContainer.h), which implements this interface. Tests install a
// fake with setNodeComponentContainerFactory.
//
// Kite thread only.

#include <functional>
#include <string>

namespace kite2d {

class Component;
class Node;

class NodeComponentContainer {
public:
    virtual ~NodeComponentContainer() = default;
    // The component with that name, or null.
    virtual Component* get(const std::string& name) const = 0;
    // False, nothing changed, when a component of that name is held already;
    // else the component is retained and told its owner.
    virtual bool add(Component* component) = 0;
    // False when no component has that name.
    virtual bool remove(const std::string& name) = 0;
    virtual bool remove(Component* component) = 0;
    // Every component goes; the owner's per-frame update is unscheduled.
    virtual void removeAll() = 0;
    virtual bool isEmpty() const = 0;
    // Every component's update, with the owner kept alive meanwhile.
    virtual void visit(float delta) = 0;
    virtual void onEnter() = 0;
    virtual void onExit() = 0;
};

// A new container for `owner` (owned by the caller), or null when none can
// be made.
NodeComponentContainer* newNodeComponentContainer(Node* owner);

// Replaces how containers are made (an empty function restores the built-in
// way). For tests.
using NodeComponentContainerFactory = std::function<NodeComponentContainer*(Node* owner)>;
void setNodeComponentContainerFactory(NodeComponentContainerFactory factory);

} // namespace kite2d
