// kite2d::Vector<T>: one reference per element, taken on every way in and
// given back on every way out (erase, replace, clear, assignment,
// destruction), checked on counted objects that record their destruction.

#include "kite/base/Vector.h"

#include "TrackedRef.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using kite2d::Vector;
using kitetest::TrackedRef;

namespace {

// Gives each test a clean destruction log and a list of objects it co-owns, so that counts can
// still be read after a vector has let go of them.
class VectorTest : public ::testing::Test {
protected:
    // The log is shared by all TrackedRef objects, so ids left by an earlier test would otherwise
    // show up in destroyed().
    void SetUp() override { TrackedRef::resetLog(); }
    void TearDown() override {
        for (TrackedRef* ref : refs)
            ref->release();
    }
    // Objects the test holds one reference on.
    TrackedRef* make(int id) {
        // The new object starts with a count of 1, and that reference belongs to refs until
        // TearDown. A count of 1 below therefore means that no vector holds the object.
        refs.push_back(new TrackedRef(id));
        return refs.back();
    }
    std::vector<TrackedRef*> refs;
};

TEST_F(VectorTest, AddingRetainsAndRemovingReleases) {
    TrackedRef* a = make(1);
    TrackedRef* b = make(2);
    TrackedRef* c = make(3);
    {
        Vector<TrackedRef*> v(4);
        EXPECT_GE(v.capacity(), 4);
        v.pushBack(a);
        v.pushBack(c);
        v.insert(1, b);
        v.pushBack(nullptr); // refused
        ASSERT_EQ(v.size(), 3);
        EXPECT_EQ(v.at(0), a);
        EXPECT_EQ(v.at(1), b);
        EXPECT_EQ(v.back(), c);
        EXPECT_EQ(v.getIndex(c), 2);
        EXPECT_EQ(a->getReferenceCount(), 2u);

        v.erase(0);
        EXPECT_EQ(a->getReferenceCount(), 1u);
        EXPECT_EQ(v.front(), b);
        v.replace(0, a);
        EXPECT_EQ(a->getReferenceCount(), 2u);
        EXPECT_EQ(b->getReferenceCount(), 1u);
        v.eraseObject(c);
        EXPECT_FALSE(v.contains(c));
        EXPECT_EQ(c->getReferenceCount(), 1u);
        v.pushBack(a);
        // The vector is [a, a] here, so a's count is 3. The true flag takes out both copies in one
        // call, and the count falls back to 1.
        v.eraseObject(a, true);
        EXPECT_TRUE(v.empty());
        EXPECT_EQ(a->getReferenceCount(), 1u);
        // Leaves one element in place so that the closing brace has a reference to give back.
        v.pushBack(b);
    }
    EXPECT_EQ(b->getReferenceCount(), 1u) << "destruction releases";
    EXPECT_TRUE(TrackedRef::destroyed().empty());
}

TEST_F(VectorTest, CopiesRetainAgainAndAssignmentReleasesTheOldElements) {
    TrackedRef* a = make(1);
    TrackedRef* b = make(2);
    Vector<TrackedRef*> first;
    first.pushBack(a);
    Vector<TrackedRef*> second(first);
    EXPECT_EQ(a->getReferenceCount(), 3u);
    Vector<TrackedRef*> third;
    third.pushBack(b);
    third = first;
    EXPECT_EQ(b->getReferenceCount(), 1u);
    // One reference each for the test, first, second and third.
    EXPECT_EQ(a->getReferenceCount(), 4u);
    third = third; // self-assignment keeps everything
    EXPECT_EQ(a->getReferenceCount(), 4u);
    Vector<TrackedRef*> moved(std::move(second));
    EXPECT_EQ(a->getReferenceCount(), 4u) << "a move takes the references over";
    EXPECT_TRUE(second.empty());
    moved.clear();
    first.clear();
    third.clear();
    EXPECT_EQ(a->getReferenceCount(), 1u);
}

TEST_F(VectorTest, AnElementOnlyTheVectorHoldsGoesWithIt) {
    // Not made with make(), so TearDown does not release it. After the release() below, the
    // vector's reference is the last one.
    auto* loose = new TrackedRef(9);
    {
        Vector<TrackedRef*> v;
        v.pushBack(loose);
        loose->release();
        EXPECT_TRUE(TrackedRef::destroyed().empty());
    }
    EXPECT_EQ(TrackedRef::destroyed(), std::vector<int>{9});
}

} // namespace
