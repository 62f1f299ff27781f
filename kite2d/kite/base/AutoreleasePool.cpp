#include "kite/base/AutoreleasePool.h"

#include "kite/base/Ref.h"

#include <algorithm>
#include <cassert>

namespace kite2d {

namespace {
constexpr size_t kReservedObjects = 150;
constexpr size_t kReservedPools = 10;
} // namespace

AutoreleasePool::AutoreleasePool() : AutoreleasePool(std::string()) {}

AutoreleasePool::AutoreleasePool(const std::string& name) : _name(name) {
    _managedObjectArray.reserve(kReservedObjects);
    PoolManager::getInstance()->push(this);
}

AutoreleasePool::~AutoreleasePool() {
    // One clear may leave objects that released objects autoreleased in their
    // destructors; a pool that goes away must not strand them.
    while (!_managedObjectArray.empty())
        clear();
    PoolManager::getInstance()->pop();
}

void AutoreleasePool::addObject(Ref* object) { _managedObjectArray.push_back(object); }

void AutoreleasePool::clear() {
    // Swapped out first: releases may autorelease into this pool again.
    std::vector<Ref*> releasing;
    releasing.swap(_managedObjectArray);
    for (Ref* object : releasing)
        object->release();
}

bool AutoreleasePool::contains(Ref* object) const {
    return std::find(_managedObjectArray.begin(), _managedObjectArray.end(), object) != _managedObjectArray.end();
}

PoolManager* PoolManager::s_singleInstance = nullptr;

PoolManager* PoolManager::getInstance() {
    if (s_singleInstance == nullptr) {
        s_singleInstance = new PoolManager();
        // Pushes itself through getInstance, which now finds the manager.
        new AutoreleasePool("kite2d autorelease pool");
    }
    return s_singleInstance;
}

void PoolManager::destroyInstance() {
    delete s_singleInstance;
    s_singleInstance = nullptr;
}

PoolManager::PoolManager() { _releasePoolStack.reserve(kReservedPools); }

PoolManager::~PoolManager() {
    // Each pool's destructor pops itself.
    while (!_releasePoolStack.empty())
        delete _releasePoolStack.back();
}

AutoreleasePool* PoolManager::getCurrentPool() const { return _releasePoolStack.back(); }

bool PoolManager::isObjectInPools(Ref* object) const {
    for (const AutoreleasePool* pool : _releasePoolStack) {
        if (pool->contains(object))
            return true;
    }
    return false;
}

void PoolManager::push(AutoreleasePool* pool) { _releasePoolStack.push_back(pool); }

void PoolManager::pop() {
    assert(!_releasePoolStack.empty());
    _releasePoolStack.pop_back();
}

} // namespace kite2d
