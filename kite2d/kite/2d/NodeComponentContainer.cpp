/*
 * Makes node containers through a replaceable function held in one static, built on first use.
 * While that function is empty, a ComponentContainer is allocated with nothrow new, so running out
 * of memory gives null.
 */
#include "kite/2d/NodeComponentContainer.h"

#include "kite/2d/ComponentContainer.h"

#include <new>
#include <utility>

namespace kite2d {

namespace {
NodeComponentContainerFactory& factoryOverride() {
    static NodeComponentContainerFactory factory;
    return factory;
}
} // namespace

void setNodeComponentContainerFactory(NodeComponentContainerFactory factory) { factoryOverride() = std::move(factory); }

NodeComponentContainer* newNodeComponentContainer(Node* owner) {
    if (factoryOverride())
        return factoryOverride()(owner);
    return new (std::nothrow) ComponentContainer(owner);
}

} // namespace kite2d
