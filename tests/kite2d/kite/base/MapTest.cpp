// kite2d::Map<K, V>: one reference per value, taken on insert and given back
// on replacement, erase, clear, assignment and destruction, checked on counted
// objects that record their destruction; a value whose destructor reaches
// back into the map.

#include "kite/base/Map.h"

#include "TrackedRef.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using kite2d::Map;
using kitetest::TrackedRef;

namespace {

// Objects made with one reference that the map takes over.
TrackedRef* adopt(Map<std::string, TrackedRef*>& map, const std::string& key, int id) {
    auto* ref = new TrackedRef(id);
    map.insert(key, ref);
    ref->release();
    return ref;
}

TEST(MapTest, InsertRetainsAndReplacingAKeyReleasesItsOldValue) {
    TrackedRef::resetLog();
    {
        Map<std::string, TrackedRef*> map;
        map.reserve(20);
        TrackedRef* one = adopt(map, "a", 1);
        EXPECT_EQ(one->getReferenceCount(), 1u);
        adopt(map, "b", 2);
        EXPECT_EQ(map.size(), 2u);
        EXPECT_EQ(map.at("a"), one);
        EXPECT_EQ(map.at("missing"), nullptr);

        adopt(map, "a", 3);
        EXPECT_EQ(TrackedRef::destroyed(), std::vector<int>{1});
        EXPECT_EQ(map.at("a")->id(), 3);

        // The same object again under its own key keeps it alive.
        map.insert("a", map.at("a"));
        EXPECT_EQ(map.at("a")->getReferenceCount(), 1u);
        map.insert("c", nullptr);
        EXPECT_EQ(map.size(), 2u) << "null is not stored";

        EXPECT_EQ(map.erase("b"), 1u);
        EXPECT_EQ(map.erase("b"), 0u);
        EXPECT_EQ(TrackedRef::destroyed(), (std::vector<int>{1, 2}));
    }
    EXPECT_EQ(TrackedRef::destroyed(), (std::vector<int>{1, 2, 3}));
}

TEST(MapTest, CopiesShareValuesWithTheirOwnReferences) {
    TrackedRef::resetLog();
    Map<std::string, TrackedRef*> original;
    TrackedRef* kept = adopt(original, "k", 1);
    {
        Map<std::string, TrackedRef*> copy(original);
        EXPECT_EQ(kept->getReferenceCount(), 2u);
        Map<std::string, TrackedRef*> assigned;
        adopt(assigned, "x", 2);
        assigned = copy;
        EXPECT_EQ(TrackedRef::destroyed(), std::vector<int>{2});
        EXPECT_EQ(kept->getReferenceCount(), 3u);
        Map<std::string, TrackedRef*> moved(std::move(assigned));
        EXPECT_EQ(kept->getReferenceCount(), 3u);
        EXPECT_TRUE(assigned.empty());
    }
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    std::vector<std::string> keys = original.keys();
    EXPECT_EQ(keys, std::vector<std::string>{"k"});
}

TEST(MapTest, AValueWhoseDestructorUsesTheMapSeesItCleared) {
    TrackedRef::resetLog();
    Map<int, TrackedRef*> map;
    size_t sizeSeen = 99;
    auto* ref = new TrackedRef(7, [&] { sizeSeen = map.size(); });
    map.insert(1, ref);
    ref->release();
    map.insert(2, new TrackedRef(8));
    map.at(2)->release();
    auto it = map.find(2);
    ASSERT_NE(it, map.end());
    map.erase(it);
    map.clear();
    EXPECT_EQ(sizeSeen, 0u);
    EXPECT_EQ(TrackedRef::destroyed(), (std::vector<int>{8, 7}));
}

} // namespace
