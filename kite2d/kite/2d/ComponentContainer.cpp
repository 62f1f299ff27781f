/*
 * Files components by name and passes the owner node's events on to them. Each entry carries one
 * reference, taken in add() and given back when the entry leaves. Since hooks may change the map
 * while it is being walked, the walks run over a retained snapshot and ask holds() before each
 * call.
 */
#include "kite/2d/ComponentContainer.h"

#include "kite/2d/Component.h"
#include "kite/2d/Node.h"

#include <utility>

namespace kite2d {

ComponentContainer::ComponentContainer(Node* owner) : _owner(owner) { _components.max_load_factor(1.0f); }

ComponentContainer::~ComponentContainer() {
    std::unordered_map<std::string, Component*> left;
    left.swap(_components);
    for (auto& entry : left) {
        entry.second->setOwner(nullptr);
        entry.second->release();
    }
}

Component* ComponentContainer::get(const std::string& name) const {
    auto it = _components.find(name);
    return it == _components.end() ? nullptr : it->second;
}

bool ComponentContainer::add(Component* component) {
    if (component == nullptr)
        return false;
    // Looks up and inserts in one step; a taken name is refused before any reference is taken. The
    // entry exists by the time onAdd() runs, so the hook can find its component here.
    if (!_components.emplace(component->getName(), component).second)
        return false;
    component->retain();
    component->setOwner(_owner);
    component->onAdd();
    return true;
}

bool ComponentContainer::remove(const std::string& name) {
    auto it = _components.find(name);
    if (it == _components.end())
        return false;
    Component* component = it->second;
    // Erased before the hook, so during onRemove() the name is already free. The release comes
    // last because it may destroy the component.
    _components.erase(it);
    component->onRemove();
    component->setOwner(nullptr);
    component->release();
    return true;
}

bool ComponentContainer::remove(Component* component) {
    // Only this very component: another one filed under the same name stays.
    if (component == nullptr || !holds(component))
        return false;
    // The name passed is a reference into the component itself, so remove(name) must not read it
    // after the release.
    return remove(component->getName());
}

void ComponentContainer::removeAll() {
    if (_components.empty())
        return;
    // Taken out first, so a remove hook that reaches back into the container
    // finds it empty instead of releasing a component twice.
    std::unordered_map<std::string, Component*> removed;
    removed.swap(_components);
    for (auto& entry : removed) {
        entry.second->onRemove();
        entry.second->setOwner(nullptr);
        entry.second->release();
    }
    if (_owner)
        _owner->unscheduleUpdate();
}

std::vector<Component*> ComponentContainer::retainedSnapshot() const {
    std::vector<Component*> snapshot;
    snapshot.reserve(_components.size());
    for (const auto& entry : _components) {
        entry.second->retain();
        snapshot.push_back(entry.second);
    }
    return snapshot;
}

bool ComponentContainer::holds(const Component* component) const {
    // Looks under the component's current name, which must therefore still be the one it was added
    // under.
    auto it = _components.find(component->getName());
    return it != _components.end() && it->second == component;
}

void ComponentContainer::visit(float delta) {
    if (_components.empty())
        return;
    // Kept in a local because the final release may destroy this container along with its _owner
    // field.
    Node* owner = _owner;
    if (owner)
        owner->retain();
    std::vector<Component*> snapshot = retainedSnapshot();
    for (Component* component : snapshot)
        if (holds(component))
            component->update(delta);
    for (Component* component : snapshot)
        component->release();
    // May destroy the owner and with it this container: nothing after it.
    if (owner)
        owner->release();
}

void ComponentContainer::onEnter() {
    std::vector<Component*> snapshot = retainedSnapshot();
    for (Component* component : snapshot)
        if (holds(component))
            component->onEnter();
    for (Component* component : snapshot)
        component->release();
}

void ComponentContainer::onExit() {
    std::vector<Component*> snapshot = retainedSnapshot();
    for (Component* component : snapshot)
        if (holds(component))
            component->onExit();
    for (Component* component : snapshot)
        component->release();
}

} // namespace kite2d
