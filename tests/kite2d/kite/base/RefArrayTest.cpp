// ktRefArray and ktPtrArray: growth, retain/release bookkeeping, removal
// order, and refusals when the storage cannot grow.

#include "kite/base/ktRefArray.h"

#include "TrackedRef.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace kite2d;
using kitetest::TrackedRef;

// Refusal tests ask for impossible sizes; the allocator must answer null, as
// the C library does, rather than abort the sanitizer run.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

// Ids of the items in slot order.
std::vector<int> idsOf(const ktRefArray* array) {
    // The static_cast is valid only because these tests store nothing but TrackedRef objects in a
    // ktRefArray.
    std::vector<int> ids;
    for (int64_t i = 0; i < array->count; ++i)
        ids.push_back(static_cast<TrackedRef*>(array->items[i])->id());
    return ids;
}

// The arrays are freed first and the test's own references released after them. An object reaches
// the destroyed log only when its count falls to zero, so a leaked reference leaves the log short
// of the ten objects. Tests that free an array themselves rely on ktRefArrayFree setting the
// pointer to null.
class RefArrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        TrackedRef::resetLog();
        for (int id = 0; id < 10; ++id)
            objects.push_back(new TrackedRef(id));
    }
    void TearDown() override {
        ktRefArrayFree(array);
        ktRefArrayFree(other);
        for (TrackedRef* object : objects)
            object->release();
        EXPECT_EQ(TrackedRef::destroyed().size(), objects.size()) << "every object is released exactly once";
    }
    ktRefArray* array = nullptr;
    ktRefArray* other = nullptr;
    std::vector<TrackedRef*> objects; // the test's own reference to each
};

TEST_F(RefArrayTest, NewAndGrowthDoubles) {
    array = ktRefArrayNew(0);
    ASSERT_NE(array, nullptr);
    // A requested capacity of 0 gives the default of 7.
    EXPECT_EQ(array->capacity, 7);
    EXPECT_EQ(array->count, 0);
    for (int64_t i = 0; i < array->capacity; ++i)
        EXPECT_EQ(array->items[i], nullptr) << "slot " << i;
    // The eighth append finds 7 of 7 slots in use and doubles the storage to 14.
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(ktRefArrayAppendObjectWithResize(array, objects[i]));
    EXPECT_EQ(array->capacity, 14);
    EXPECT_EQ(array->count, 8);
    // One reference is the test's and one the array's.
    EXPECT_EQ(objects[0]->getReferenceCount(), 2u);

    // 8 items + 20 extra = 28, so one doubling from 14 to 28 is just enough.
    ASSERT_TRUE(ktRefArrayEnsureExtraCapacity(array, 20));
    EXPECT_EQ(array->capacity, 28) << "doubles until count + extra fits";
}

TEST_F(RefArrayTest, AppendWithoutRoomGrowsInsteadOfOverrunning) {
    // The plain append is documented as leaving the room to the caller; a
    // caller that forgot must not write past the storage.
    array = ktRefArrayNew(1);
    ASSERT_TRUE(ktRefArrayAppendObject(array, objects[0]));
    ASSERT_TRUE(ktRefArrayAppendObject(array, objects[1]));
    ASSERT_TRUE(ktRefArrayAppendObject(array, objects[2]));
    EXPECT_EQ(array->count, 3);
    EXPECT_GE(array->capacity, 3);
    EXPECT_EQ(idsOf(array), (std::vector<int>{0, 1, 2}));

    other = ktRefArrayNew(1);
    ASSERT_TRUE(ktRefArrayAppendArray(other, array));
    // The array grows while it is also the source, so the append must stop at the old count and
    // must not read storage that has been replaced.
    ASSERT_TRUE(ktRefArrayAppendArray(other, other)) << "appending an array to itself";
    EXPECT_EQ(idsOf(other), (std::vector<int>{0, 1, 2, 0, 1, 2}));
    // One reference from the test, one from array and two from the two slots in other: each slot
    // holds its own.
    EXPECT_EQ(objects[0]->getReferenceCount(), 4u);
}

TEST_F(RefArrayTest, GrowthThatCannotBeAllocatedIsRefused) {
    // With 8-byte pointers, 2^61 slots need 2^64 bytes, which wraps to 0 in 64 bits. An unchecked
    // multiplication would ask for a tiny block and appear to succeed.
    EXPECT_EQ(ktRefArrayNew(int64_t{1} << 61), nullptr);
    array = ktRefArrayNew(2);
    ASSERT_TRUE(ktRefArrayAppendObject(array, objects[0]));
    EXPECT_FALSE(ktRefArrayEnsureExtraCapacity(array, int64_t{1} << 61));
    // Here the sum itself overflows: count is 1, and 1 + INT64_MAX does not fit an int64_t.
    EXPECT_FALSE(ktRefArrayEnsureExtraCapacity(array, INT64_MAX));
    EXPECT_EQ(array->capacity, 2) << "a failed growth leaves the array as it was";
    EXPECT_EQ(idsOf(array), std::vector<int>{0});
    EXPECT_EQ(objects[0]->getReferenceCount(), 2u);
}

TEST_F(RefArrayTest, ShrinkTable) {
    struct Case {
        int items;
        int64_t capacity;
        int64_t expected;
    };
    // Shrinking brings the capacity down to the count but not below 1, so an empty array still has
    // a slot.
    for (const Case& c : {Case{0, 7, 1}, Case{0, 1, 1}, Case{3, 7, 3}, Case{3, 3, 3}}) {
        ktRefArray* a = ktRefArrayNew(c.capacity);
        for (int i = 0; i < c.items; ++i)
            ktRefArrayAppendObject(a, objects[i]);
        ktRefArrayShrink(a);
        EXPECT_EQ(a->capacity, c.expected) << c.items << " items in capacity " << c.capacity;
        EXPECT_EQ(a->count, c.items);
        ktRefArrayFree(a);
        EXPECT_EQ(a, nullptr) << "Free clears the caller's pointer";
    }
}

TEST_F(RefArrayTest, InsertSwapAndSearch) {
    array = ktRefArrayNew(2);
    ktRefArrayAppendObject(array, objects[0]);
    ktRefArrayAppendObject(array, objects[1]);
    // The order goes {0, 1} -> {0, 2, 1} -> {3, 0, 2, 1} -> {3, 0, 2, 1, 4}. An index equal to
    // count is valid and appends. The capacity began at 2, so the inserts also have to grow the
    // storage.
    ASSERT_TRUE(ktRefArrayInsertObjectAtIndex(array, objects[2], 1));
    ASSERT_TRUE(ktRefArrayInsertObjectAtIndex(array, objects[3], 0));
    ASSERT_TRUE(ktRefArrayInsertObjectAtIndex(array, objects[4], array->count));
    EXPECT_EQ(idsOf(array), (std::vector<int>{3, 0, 2, 1, 4}));
    ktRefArraySwapObjectsAtIndexes(array, 0, 4);
    EXPECT_EQ(idsOf(array), (std::vector<int>{4, 0, 2, 1, 3}));
    EXPECT_EQ(ktRefArrayGetIndexOfObject(array, objects[2]), 2);
    EXPECT_EQ(ktRefArrayGetIndexOfObject(array, objects[9]), KT_INVALID_INDEX);
    EXPECT_TRUE(ktRefArrayContainsObject(array, objects[1]));
    EXPECT_FALSE(ktRefArrayContainsObject(array, objects[9]));
}

TEST_F(RefArrayTest, RemovalsKeepOrWaiveOrderAndRelease) {
    array = ktRefArrayNew(0);
    for (int i = 0; i < 6; ++i)
        ktRefArrayAppendObject(array, objects[i]);

    ktRefArrayRemoveObjectAtIndex(array, 1, false);
    EXPECT_EQ(idsOf(array), (std::vector<int>{0, 2, 3, 4, 5}));
    EXPECT_EQ(objects[1]->getReferenceCount(), 2u) << "release false keeps the array's reference with the caller";
    // Gives back the reference that the array left behind; without this the object would never be
    // destroyed and TearDown would fail.
    objects[1]->release();

    ktRefArrayRemoveObjectAtIndex(array, 0);
    EXPECT_EQ(idsOf(array), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(objects[0]->getReferenceCount(), 1u);

    // Constant work instead of shifting, at the price of order: {2, 3, 4, 5} loses slot 0 and
    // becomes {5, 3, 4}.
    ktRefArrayFastRemoveObjectAtIndex(array, 0);
    EXPECT_EQ(idsOf(array), (std::vector<int>{5, 3, 4})) << "the last item moves into the slot";
    ktRefArrayFastRemoveObject(array, objects[3]);
    EXPECT_EQ(idsOf(array), (std::vector<int>{5, 4}));
    ktRefArrayFastRemoveObject(array, objects[9]);
    ktRefArrayRemoveObject(array, objects[9]);
    EXPECT_EQ(idsOf(array), (std::vector<int>{5, 4})) << "absent objects change nothing";
    ktRefArrayRemoveObject(array, objects[5]);
    EXPECT_EQ(idsOf(array), std::vector<int>{4});
    for (int i : {2, 3, 5})
        EXPECT_EQ(objects[i]->getReferenceCount(), 1u) << "object " << i;
}

TEST_F(RefArrayTest, RemoveAllReleasesLastFirstWithCountAlreadyLowered) {
    array = ktRefArrayNew(0);
    // Each dying object sees the count already lowered past its own slot.
    std::vector<int64_t> countsSeen;
    for (int id : {100, 101, 102}) {
        // The callback reads array->count at the moment the object dies, which makes the order of
        // bookkeeping and release visible.
        auto* object = new TrackedRef(id, [&] { countsSeen.push_back(array->count); });
        ktRefArrayAppendObject(array, object);
        // Leaves the array as the only owner, so that removing the object destroys it at once.
        object->release();
    }
    ktRefArrayRemoveAllObjects(array);
    EXPECT_EQ(array->count, 0);
    EXPECT_EQ(TrackedRef::destroyed(), (std::vector<int>{102, 101, 100}));
    // Each count is lowered before its release: object 102 sees 2, 101 sees 1 and 100 sees 0. Code
    // that runs in a destructor thus never finds the dying object within the counted range.
    EXPECT_EQ(countsSeen, (std::vector<int64_t>{2, 1, 0}));
    TrackedRef::resetLog(); // TearDown counts only the fixture's objects
}

TEST_F(RefArrayTest, RemoveArrayTakesFirstOccurrenceFullRemoveTakesAll) {
    // Overwrites the pointer without freeing what it held, so an array filled before must be freed
    // first, as is done between the two halves of this test.
    auto fill = [&](ktRefArray*& a, std::vector<int> ids) {
        a = ktRefArrayNew(0);
        for (int id : ids)
            ktRefArrayAppendObjectWithResize(a, objects[id]);
    };
    fill(array, {1, 2, 1, 3});
    fill(other, {1});
    ktRefArrayRemoveArray(array, other);
    EXPECT_EQ(idsOf(array), (std::vector<int>{2, 1, 3}));
    // The test's reference, the occurrence left in array and the one in other.
    EXPECT_EQ(objects[1]->getReferenceCount(), 3u);
    ktRefArrayFree(array);
    ktRefArrayFree(other);

    fill(array, {1, 2, 1, 3, 4});
    fill(other, {1, 4});
    ktRefArrayFullRemoveArray(array, other);
    EXPECT_EQ(idsOf(array), (std::vector<int>{2, 3})) << "order of the rest is kept";
    EXPECT_EQ(objects[1]->getReferenceCount(), 2u) << "both occurrences released, the other array keeps one";
    EXPECT_EQ(objects[4]->getReferenceCount(), 2u);
}

// ---- ktPtrArray

std::vector<intptr_t> valuesOf(const ktPtrArray* array) {
    std::vector<intptr_t> values;
    for (int64_t i = 0; i < array->count; ++i)
        values.push_back(reinterpret_cast<intptr_t>(array->items[i]));
    return values;
}

// Small integers posing as pointers. They are never dereferenced, which works because a ktPtrArray
// stores plain values and does no retain or release.
void* v(intptr_t n) { return reinterpret_cast<void*>(n); }

// Lets unique_ptr free the array even when a failed ASSERT leaves the test early.
struct PtrArrayDeleter {
    void operator()(ktPtrArray* a) const { ktPtrArrayFree(a); }
};
using PtrArray = std::unique_ptr<ktPtrArray, PtrArrayDeleter>;

TEST(PtrArrayTest, AppendGrowsAfterTheWriteSoTheNextAppendHasRoom) {
    PtrArray a(ktPtrArrayNew(0));
    ASSERT_EQ(a->capacity, 7);
    // Six values leave one slot free, so the capacity stays at 7. The seventh fills it and
    // triggers the growth straight away: after a successful append the capacity is greater than
    // the count.
    for (intptr_t i = 1; i <= 6; ++i)
        ASSERT_TRUE(ktPtrArrayAppendValue(a.get(), v(i)));
    EXPECT_EQ(a->capacity, 7);
    ASSERT_TRUE(ktPtrArrayAppendValue(a.get(), v(7)));
    EXPECT_EQ(a->count, 7);
    EXPECT_EQ(a->capacity, 14) << "the seventh value doubles the capacity at once";
}

TEST(PtrArrayTest, InsertIntoAFullArrayGrowsFirst) {
    // A full array (an append whose later growth failed) is made by hand.
    PtrArray a(ktPtrArrayNew(4));
    // Written directly into the slots because the append function would have grown the array
    // before it got full.
    for (intptr_t i = 0; i < 4; ++i)
        a->items[i] = v(i + 1);
    a->count = 4;
    ASSERT_TRUE(ktPtrArrayInsertValueAtIndex(a.get(), v(9), 2));
    EXPECT_EQ(valuesOf(a.get()), (std::vector<intptr_t>{1, 2, 9, 3, 4}));
    EXPECT_GT(a->capacity, a->count);
    // The storage really is larger; lowering capacity to the count only makes the array look full,
    // so the append has to grow before it writes.
    a->capacity = a->count = 5; // full again
    ASSERT_TRUE(ktPtrArrayAppendValue(a.get(), v(5)));
    EXPECT_EQ(valuesOf(a.get()), (std::vector<intptr_t>{1, 2, 9, 3, 4, 5}));
    EXPECT_GT(a->capacity, a->count);
}

TEST(PtrArrayTest, InsertAtCapacityMinusOneDoublesFirst) {
    PtrArray a(ktPtrArrayNew(3));
    ktPtrArrayAppendValue(a.get(), v(1));
    ktPtrArrayAppendValue(a.get(), v(2));
    // With 2 values in 3 slots the insert would fill the array, so the capacity doubles to 6
    // although there is still room for one more.
    ASSERT_TRUE(ktPtrArrayInsertValueAtIndex(a.get(), v(3), 0));
    EXPECT_EQ(a->capacity, 6);
    EXPECT_EQ(valuesOf(a.get()), (std::vector<intptr_t>{3, 1, 2}));
}

TEST(PtrArrayTest, RemovalsAndSearch) {
    PtrArray a(ktPtrArrayNew(0));
    for (intptr_t i : {1, 2, 3, 2, 4, 5})
        ktPtrArrayAppendValueWithResize(a.get(), v(i));
    EXPECT_EQ(ktPtrArrayGetIndexOfValue(a.get(), v(2)), 1);
    EXPECT_EQ(ktPtrArrayGetIndexOfValue(a.get(), v(8)), KT_INVALID_INDEX);
    EXPECT_TRUE(ktPtrArrayContainsValue(a.get(), v(5)));

    // Only the first 2 goes, and the later values move down in order.
    ktPtrArrayRemoveValue(a.get(), v(2));
    EXPECT_EQ(valuesOf(a.get()), (std::vector<intptr_t>{1, 3, 2, 4, 5}));
    // The last value, 5, moves into slot 0.
    ktPtrArrayFastRemoveValueAtIndex(a.get(), 0);
    EXPECT_EQ(valuesOf(a.get()), (std::vector<intptr_t>{5, 3, 2, 4}));
    ktPtrArrayRemoveValueAtIndex(a.get(), 1);
    EXPECT_EQ(valuesOf(a.get()), (std::vector<intptr_t>{5, 2, 4}));

    PtrArray b(ktPtrArrayNew(0));
    for (intptr_t i : {2, 2, 7})
        ktPtrArrayAppendValue(b.get(), v(i));
    ASSERT_TRUE(ktPtrArrayAppendArrayWithResize(a.get(), b.get()));
    EXPECT_EQ(valuesOf(a.get()), (std::vector<intptr_t>{5, 2, 4, 2, 2, 7}));

    PtrArray minus(ktPtrArrayNew(0));
    ktPtrArrayAppendValue(minus.get(), v(2));
    // Each value in minus removes one occurrence, the first: {5, 2, 4, 2, 2, 7} -> {5, 4, 2, 2,
    // 7}.
    ktPtrArrayRemoveArray(a.get(), minus.get());
    EXPECT_EQ(valuesOf(a.get()), (std::vector<intptr_t>{5, 4, 2, 2, 7}));
    ktPtrArrayAppendValue(minus.get(), v(7));
    // The full variant removes every 2 and the 7 and keeps the order of the rest.
    ktPtrArrayFullRemoveArray(a.get(), minus.get());
    EXPECT_EQ(valuesOf(a.get()), (std::vector<intptr_t>{5, 4}));
    ktPtrArrayRemoveAllValues(a.get());
    EXPECT_EQ(a->count, 0);
    // Freeing null must be accepted and do nothing.
    ktPtrArrayFree(nullptr);
}

TEST(PtrArrayTest, GrowthThatCannotBeAllocatedIsRefused) {
    EXPECT_EQ(ktPtrArrayNew(int64_t{1} << 61), nullptr);
    PtrArray a(ktPtrArrayNew(2));
    EXPECT_FALSE(ktPtrArrayEnsureExtraCapacity(a.get(), int64_t{1} << 61));
    // A negative request is refused as well, even though it would need no more storage.
    EXPECT_FALSE(ktPtrArrayEnsureExtraCapacity(a.get(), -1));
    EXPECT_EQ(a->capacity, 2);
}

} // namespace
