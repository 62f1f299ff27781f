// Reference counts and autorelease pools.

#include "kite/base/AutoreleasePool.h"
#include "kite/base/Ref.h"

#include "TrackedRef.h"

#include <gtest/gtest.h>

using kite2d::AutoreleasePool;
using kite2d::PoolManager;
using kite2d::Ref;
using kitetest::TrackedRef;

namespace {

// Objects that are still pooled when a test ends are destroyed by the manager teardown, so
// TearDown can itself write to the log of destroyed ids. Tests may therefore leave objects in a
// pool without releasing them.
class RefTest : public ::testing::Test {
protected:
    // The log is static and outlives each test, and the previous TearDown may have added ids to
    // it, so it is emptied at the start, not at the end.
    void SetUp() override { TrackedRef::resetLog(); }
    // Every test leaves no manager behind, so the next starts afresh.
    void TearDown() override { PoolManager::destroyInstance(); }
};

TEST_F(RefTest, CountsFromOneAndDeletesAtZero) {
    auto* object = new TrackedRef(1);
    EXPECT_EQ(object->getReferenceCount(), 1u);
    object->retain();
    object->retain();
    EXPECT_EQ(object->getReferenceCount(), 3u);
    object->release();
    object->release();
    // The count went 1, 3 and back to 1, so the object must still be alive; only the third release
    // reaches zero.
    EXPECT_EQ(TrackedRef::destroyed(), std::vector<int>{});
    object->release();
    EXPECT_EQ(TrackedRef::destroyed(), std::vector<int>{1});
}

// A new object starts at 1, each autorelease() after the first brings its own retain, and clear()
// gives back one reference per autorelease(). What survives is therefore retainsAfterAutorelease.
// For two autoreleases and one later retain: 1 + 1 + 1 = 3 before the clear, 3 - 2 = 1 after it.
struct PoolCase {
    const char* name;
    int retainsAfterAutorelease; // retains by another owner after autorelease()
    int autoreleases; // autorelease() calls (each with a retain before all but the first)
    bool destroyedByClear;
    uint32_t countAfterClear; // when it survives
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures, where
// it would otherwise dump the bytes of the struct.
void PrintTo(const PoolCase& c, std::ostream* os) { *os << c.name; }

class PoolClearTest : public RefTest, public ::testing::WithParamInterface<PoolCase> {};

TEST_P(PoolClearTest, ClearReleasesOncePerListing) {
    const PoolCase& c = GetParam();
    auto* object = new TrackedRef(7);
    object->autorelease();
    // Each listing in the pool owes one release, so a further autorelease() needs a reference of
    // its own; without the retain the second release would reach an object already deleted.
    for (int i = 1; i < c.autoreleases; ++i) {
        object->retain();
        object->autorelease();
    }
    for (int i = 0; i < c.retainsAfterAutorelease; ++i)
        object->retain();
    AutoreleasePool* pool = PoolManager::getInstance()->getCurrentPool();
    // The pool counts listings, not distinct objects: the same object autoreleased twice gives
    // size 2.
    EXPECT_EQ(pool->size(), static_cast<size_t>(c.autoreleases));
    pool->clear();
    if (c.destroyedByClear) {
        EXPECT_EQ(TrackedRef::destroyed(), std::vector<int>{7});
    } else {
        // ASSERT ends the test here on failure, because the lines below would otherwise use a
        // deleted object.
        ASSERT_EQ(TrackedRef::destroyed(), std::vector<int>{});
        EXPECT_EQ(object->getReferenceCount(), c.countAfterClear);
        // Gives back the references of the other owners, which also proves that the count read
        // above was the true one.
        for (uint32_t i = 0; i < c.countAfterClear; ++i)
            object->release();
        EXPECT_EQ(TrackedRef::destroyed(), std::vector<int>{7});
    }
    EXPECT_EQ(pool->size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, PoolClearTest,
                         ::testing::Values(PoolCase{"AutoreleasedOnly", 0, 1, true, 0},
                                           PoolCase{"RetainedOnce", 1, 1, false, 1},
                                           PoolCase{"AutoreleasedTwice", 0, 2, true, 0},
                                           PoolCase{"AutoreleasedTwiceRetained", 1, 2, false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RefTest, ClearReleasesInOrderOfAutorelease) {
    // The ids are neither ascending nor descending, so the expected log can only come from the
    // order of listing.
    for (int id : {3, 1, 2})
        (new TrackedRef(id))->autorelease();
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(TrackedRef::destroyed(), (std::vector<int>{3, 1, 2}));
}

TEST_F(RefTest, ObjectsAutoreleasedDuringClearWaitForTheNextClear) {
    // A destructor that hands a new object to the pool, as node trees do.
    auto* parent = new TrackedRef(1, [] { (new TrackedRef(2))->autorelease(); });
    parent->autorelease();
    AutoreleasePool* pool = PoolManager::getInstance()->getCurrentPool();
    pool->clear();
    EXPECT_EQ(TrackedRef::destroyed(), std::vector<int>{1});
    // Object 2 was listed while the first clear ran. It is neither released in that pass nor lost.
    EXPECT_EQ(pool->size(), 1u);
    pool->clear();
    EXPECT_EQ(TrackedRef::destroyed(), (std::vector<int>{1, 2}));
}

TEST_F(RefTest, FirstPoolIsNamedAndDestroyInstanceStartsAfresh) {
    PoolManager* first = PoolManager::getInstance();
    EXPECT_EQ(first->getCurrentPool()->getName(), "kite2d autorelease pool");
    auto* object = new TrackedRef(5);
    object->autorelease();
    EXPECT_TRUE(first->isObjectInPools(object));
    // From here on `first` and its pool are gone, so the pool has to be fetched again below.
    PoolManager::destroyInstance();
    EXPECT_EQ(TrackedRef::destroyed(), std::vector<int>{5}) << "destroying the manager clears its pools";

    // autorelease() with no manager makes a new one and a new first pool.
    auto* later = new TrackedRef(6);
    later->autorelease();
    AutoreleasePool* pool = PoolManager::getInstance()->getCurrentPool();
    EXPECT_EQ(pool->getName(), "kite2d autorelease pool");
    EXPECT_TRUE(pool->contains(later));
}

TEST_F(RefTest, NestedPoolBecomesCurrentAndPopsOnDestruction) {
    AutoreleasePool* outer = PoolManager::getInstance()->getCurrentPool();
    auto* outerObject = new TrackedRef(1);
    outerObject->autorelease();
    {
        // Constructing the pool is enough to make it current, and leaving the block clears and
        // removes it; no push or pop is called by hand.
        AutoreleasePool inner("inner");
        EXPECT_EQ(PoolManager::getInstance()->getCurrentPool(), &inner);
        (new TrackedRef(2))->autorelease();
        // contains() looks in this one pool, while isObjectInPools() also finds objects listed in
        // the pools beneath it.
        EXPECT_FALSE(inner.contains(outerObject));
        EXPECT_TRUE(PoolManager::getInstance()->isObjectInPools(outerObject));
    }
    EXPECT_EQ(TrackedRef::destroyed(), std::vector<int>{2});
    EXPECT_EQ(PoolManager::getInstance()->getCurrentPool(), outer);
}

TEST_F(RefTest, DestroyingManagerLeavesNothingThatDestructorsAutoreleased) {
    // Shutdown with a destructor that autoreleases: the pool keeps clearing
    // until it is empty, so nothing is stranded (valgrind and LSan check).
    (new TrackedRef(1, [] {
        (new TrackedRef(2, [] { (new TrackedRef(3))->autorelease(); }))->autorelease();
    }))->autorelease();
    // Clearing 1 lists 2, and clearing 2 lists 3, so a single pass would leave object 2 behind.
    PoolManager::destroyInstance();
    EXPECT_EQ(TrackedRef::destroyed(), (std::vector<int>{1, 2, 3}));
}

} // namespace
