/*
 * Creates a component in two phases, deleting it directly when init fails, before the autorelease
 * pool knows it.
 */
#include "kite/2d/Component.h"

#include <new>

namespace kite2d {

Component* Component::create() {
    Component* component = new (std::nothrow) Component();
    if (component == nullptr)
        return nullptr;
    if (!component->init()) {
        delete component;
        return nullptr;
    }
    component->autorelease();
    return component;
}

} // namespace kite2d
