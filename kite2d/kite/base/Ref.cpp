/*
 * Keeps the intrusive count: release deletes the object at zero, so nothing may touch it
 * afterwards, and autorelease leaves that last release to the current pool.
 */
#include "kite/base/Ref.h"

#include "kite/base/AutoreleasePool.h"

#include <cassert>

namespace kite2d {

Ref::Ref() : _referenceCount(1) {}

Ref::~Ref() {}

void Ref::retain() {
    assert(_referenceCount > 0 && "retain on a destroyed Ref");
    ++_referenceCount;
}

void Ref::release() {
    assert(_referenceCount > 0 && "release below zero");
    --_referenceCount;
    if (_referenceCount == 0)
        delete this;
}

Ref* Ref::autorelease() {
    PoolManager::getInstance()->getCurrentPool()->addObject(this);
    return this;
}

} // namespace kite2d
