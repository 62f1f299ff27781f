#pragma once
// kite2d::Component: a named piece of behaviour attached to a node. The node
// keeps it in its ComponentContainer under the component's name; the
// component learns when it is added and removed, when its node enters and
// leaves the running scene, and gets the node's per-frame update.
//
// The owner is not retained (the container holds the component, the node
// holds the container). The enabled flag is stored for subclasses; nothing
// in the base reads it.
//
// Kite thread only.

#include "kite/base/Ref.h"

#include <string>

namespace kite2d {

class Node;

class Component : public Ref {
public:
    // Autoreleased; null when allocation or init fails.
    static Component* create();

    ~Component() override = default;

    virtual bool init() { return true; }

    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }

    // The key the container files the component under: set it before adding.
    virtual void setName(const std::string& name) { _name = name; }
    const std::string& getName() const { return _name; }

    // Set by the container on add and cleared on remove.
    virtual void setOwner(Node* owner) { _owner = owner; }
    Node* getOwner() const { return _owner; }

    // Hooks for subclasses; empty here.
    virtual void update(float /*delta*/) {}
    virtual bool serialize(void* /*data*/) { return true; }
    virtual void onEnter() {}
    virtual void onExit() {}
    virtual void onAdd() {}
    virtual void onRemove() {}

protected:
    Component() = default;

    Node* _owner = nullptr;
    std::string _name;
    bool _enabled = true;
};

} // namespace kite2d
