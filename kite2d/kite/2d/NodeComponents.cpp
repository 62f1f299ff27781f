// The node's side of components: the container it makes on demand, and the
// per-frame update that runs them.
#include "kite/2d/Node.h"

#include "kite/2d/NodeComponentContainer.h"

namespace kite2d {

bool Node::addComponent(Component* component) {
    if (_componentContainer == nullptr)
        _componentContainer = newNodeComponentContainer(this);
    // Scheduled whether or not the component goes in: a second component of
    // the same name still leaves the update running.
    scheduleUpdate();
    return _componentContainer != nullptr && _componentContainer->add(component);
}

Component* Node::getComponent(const std::string& name) {
    return _componentContainer ? _componentContainer->get(name) : nullptr;
}

bool Node::removeComponent(const std::string& name) {
    return _componentContainer != nullptr && _componentContainer->remove(name);
}

bool Node::removeComponent(Component* component) {
    return _componentContainer != nullptr && _componentContainer->remove(component);
}

void Node::removeAllComponents() {
    if (_componentContainer)
        _componentContainer->removeAll();
}

void Node::update(float delta) {
    if (_componentContainer && !_componentContainer->isEmpty())
        _componentContainer->visit(delta);
}

} // namespace kite2d
