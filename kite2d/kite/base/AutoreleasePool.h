#pragma once
// Autorelease pools: a pool holds one reference per autorelease() call and
// drops them all at clear(). The Director clears the current pool after every
// frame (drawn or not) and when it restarts.
//
// PoolManager keeps the stack of pools; the last one is current. Its first
// pool, "kite2d autorelease pool", is made together with the manager on the
// first getInstance() (or the first autorelease()) and lives until
// destroyInstance(); a later getInstance() starts afresh.
//
// Kite thread only; nothing here reports errors.

#include <string>
#include <vector>

namespace kite2d {

class Ref;

class AutoreleasePool {
public:
    // Both push the new pool on the manager's stack, so it becomes current.
    AutoreleasePool();
    explicit AutoreleasePool(const std::string& name);
    // Clears the pool (until it stays empty: destructors of released objects
    // may autorelease more), then pops it; it must be the current pool.
    ~AutoreleasePool();

    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    // Takes over one reference of `object` (listed once per call).
    void addObject(Ref* object);
    // Releases every listed object once per listing, first added first.
    // Objects autoreleased meanwhile (by destructors) wait for the next clear.
    void clear();
    bool contains(Ref* object) const;
    const std::string& getName() const { return _name; }
    // Number of listings (an object autoreleased twice counts twice).
    size_t size() const { return _managedObjectArray.size(); }
    void dump() {}

private:
    std::vector<Ref*> _managedObjectArray;
    std::string _name;
};

class PoolManager {
public:
    static PoolManager* getInstance();
    // Deletes the manager and its pools, top of the stack first; each pool
    // releases what it holds.
    static void destroyInstance();

    AutoreleasePool* getCurrentPool() const;
    bool isObjectInPools(Ref* object) const;

    // Used by AutoreleasePool's constructor and destructor.
    void push(AutoreleasePool* pool);
    void pop();

private:
    PoolManager();
    ~PoolManager();
    PoolManager(const PoolManager&) = delete;
    PoolManager& operator=(const PoolManager&) = delete;

    static PoolManager* s_singleInstance;
    std::vector<AutoreleasePool*> _releasePoolStack;
};

} // namespace kite2d
