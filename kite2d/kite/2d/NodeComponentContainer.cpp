#include "kite/2d/NodeComponentContainer.h"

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
    // No component container exists yet: the components subsystem returns
    // its own here.
    return nullptr;
}

} // namespace kite2d
