/*
 * Implements two growable arrays over malloc storage: ktRefArray retains the objects it holds and
 * normally releases them on removal, while ktPtrArray stores bare pointers it does not dereference
 * or free. Both share the templates for growth and search, which leave the old storage valid when
 * memory cannot be had. Slots from 0 to count - 1 are in use, and count must not exceed capacity.
 * Indexes are not checked, so callers must pass valid ones, and a growth that fails ahead of a
 * write makes the call return false.
 */
#include "kite/base/ktRefArray.h"

#include "kite/base/Log.h"
#include "kite/base/Ref.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace kite2d {

namespace {

constexpr int64_t kDefaultCapacity = 7;

// Resizes `items` to `slots` slots. On failure (out of memory, or a byte size
// that does not fit) the old storage stays valid and false is returned.
template <class Slot> bool resizeStorage(Slot*& items, int64_t slots, const char* who) {
    // The division keeps slots * sizeof(Slot) from overflowing. Zero is refused too, as realloc
    // with size 0 may free the block and return null, which would look like running out of memory.
    if (slots <= 0 || static_cast<uint64_t>(slots) > std::numeric_limits<size_t>::max() / sizeof(Slot)) {
        log("%s: cannot hold %lld items", who, static_cast<long long>(slots));
        return false;
    }
    void* grown = std::realloc(items, static_cast<size_t>(slots) * sizeof(Slot));
    if (grown == nullptr) {
        log("%s: out of memory for %lld items", who, static_cast<long long>(slots));
        return false;
    }
    items = static_cast<Slot*>(grown);
    return true;
}

template <class A> bool doubleCapacity(A* array, const char* who) {
    const int64_t current = array->capacity > 0 ? array->capacity : 1;
    if (current > std::numeric_limits<int64_t>::max() / 2) {
        log("%s: capacity %lld cannot double", who, static_cast<long long>(current));
        return false;
    }
    // capacity changes only after the storage has grown, so it does not promise slots that are not
    // there.
    if (!resizeStorage(array->items, current * 2, who))
        return false;
    array->capacity = current * 2;
    return true;
}

template <class A> bool ensureExtra(A* array, int64_t extra, const char* who) {
    // Written as a subtraction because count + extra itself could overflow.
    if (extra < 0 || array->count > std::numeric_limits<int64_t>::max() - extra) {
        log("%s: cannot make room for %lld more items", who, static_cast<long long>(extra));
        return false;
    }
    const int64_t needed = array->count + extra;
    if (array->capacity >= needed)
        return true;
    // The doubled size is worked out first and allocated once, so a refusal
    // leaves the array exactly as it was.
    int64_t capacity = array->capacity > 0 ? array->capacity : 1;
    // Full at 7 with 10 more wanted, needed is 17, so capacity steps through 14 to 28 and realloc
    // runs once.
    while (capacity < needed) {
        if (capacity > std::numeric_limits<int64_t>::max() / 2) {
            log("%s: capacity %lld cannot double", who, static_cast<long long>(capacity));
            return false;
        }
        capacity *= 2;
    }
    if (!resizeStorage(array->items, capacity, who))
        return false;
    array->capacity = capacity;
    return true;
}

// Index of the first slot of `items[0..count)` holding `value`.
template <class T> int64_t indexOf(T* const* items, int64_t count, const void* value) {
    // Compares addresses, not contents, and returns the first match of several.
    for (int64_t i = 0; i < count; ++i) {
        if (items[i] == value)
            return i;
    }
    return KT_INVALID_INDEX;
}

constexpr const char* kRefArray = "ktRefArray";
constexpr const char* kPtrArray = "ktPtrArray";

} // namespace

// ---- ktRefArray

ktRefArray* ktRefArrayNew(int64_t capacity) {
    if (capacity <= 0)
        capacity = kDefaultCapacity;
    auto* array = static_cast<ktRefArray*>(std::malloc(sizeof(ktRefArray)));
    if (array == nullptr)
        return nullptr;
    array->count = 0;
    array->capacity = capacity;
    // calloc leaves the slots null, unlike the storage of ktPtrArrayNew.
    array->items = static_cast<uint64_t>(capacity) <= std::numeric_limits<size_t>::max() / sizeof(Ref*)
                       ? static_cast<Ref**>(std::calloc(static_cast<size_t>(capacity), sizeof(Ref*)))
                       : nullptr;
    if (array->items == nullptr) {
        log("%s: out of memory for %lld items", kRefArray, static_cast<long long>(capacity));
        std::free(array);
        return nullptr;
    }
    return array;
}

void ktRefArrayFree(ktRefArray*& array) {
    if (array == nullptr)
        return;
    // The objects are released while the storage is still there; the caller's pointer is set to
    // null at the end, so freeing twice through it does nothing.
    ktRefArrayRemoveAllObjects(array);
    std::free(array->items);
    std::free(array);
    array = nullptr;
}

bool ktRefArrayDoubleCapacity(ktRefArray* array) { return doubleCapacity(array, kRefArray); }

bool ktRefArrayEnsureExtraCapacity(ktRefArray* array, int64_t extra) { return ensureExtra(array, extra, kRefArray); }

void ktRefArrayShrink(ktRefArray* array) {
    if (array->capacity <= array->count || (array->count == 0 && array->capacity == 1))
        return;
    // At least one slot is kept, because resizeStorage refuses zero. Count 5 in 14 slots shrinks
    // to 5, count 0 shrinks to 1.
    const int64_t target = array->count > 0 ? array->count : 1;
    if (resizeStorage(array->items, target, kRefArray))
        array->capacity = target;
}

int64_t ktRefArrayGetIndexOfObject(const ktRefArray* array, const Ref* object) {
    return indexOf(array->items, array->count, object);
}

bool ktRefArrayContainsObject(const ktRefArray* array, const Ref* object) {
    return ktRefArrayGetIndexOfObject(array, object) != KT_INVALID_INDEX;
}

bool ktRefArrayAppendObject(ktRefArray* array, Ref* object) {
    // Callers are meant to make room first; growing here keeps a caller that
    // did not from writing past the storage.
    if (array->count >= array->capacity && !ktRefArrayDoubleCapacity(array))
        return false;
    // Retained only once a slot is certain, so a false return leaves the reference count alone.
    // object must not be null.
    object->retain();
    array->items[array->count++] = object;
    return true;
}

bool ktRefArrayAppendObjectWithResize(ktRefArray* array, Ref* object) {
    return ktRefArrayEnsureExtraCapacity(array, 1) && ktRefArrayAppendObject(array, object);
}

bool ktRefArrayAppendArray(ktRefArray* array, const ktRefArray* plusArray) {
    // Room for all first, so a failure appends nothing.
    if (!ktRefArrayEnsureExtraCapacity(array, plusArray->count))
        return false;
    // Counted up front: appending an array to itself must not chase its tail.
    const int64_t n = plusArray->count;
    // The room made above means these appends need no growth, which is why their results are not
    // tested.
    for (int64_t i = 0; i < n; ++i)
        ktRefArrayAppendObject(array, plusArray->items[i]);
    return true;
}

bool ktRefArrayAppendArrayWithResize(ktRefArray* array, const ktRefArray* plusArray) {
    return ktRefArrayAppendArray(array, plusArray);
}

bool ktRefArrayInsertObjectAtIndex(ktRefArray* array, Ref* object, int64_t index) {
    if (!ktRefArrayEnsureExtraCapacity(array, 1))
        return false;
    // index may run from 0 to count; count appends and moves nothing. Inserting at 1 with 4 items
    // moves slots 1 to 3 up to 2 to 4, and the overlap calls for memmove.
    const int64_t tail = array->count - index;
    if (tail > 0)
        std::memmove(array->items + index + 1, array->items + index, static_cast<size_t>(tail) * sizeof(Ref*));
    object->retain();
    array->items[index] = object;
    ++array->count;
    return true;
}

void ktRefArraySwapObjectsAtIndexes(ktRefArray* array, int64_t index1, int64_t index2) {
    Ref* first = array->items[index1];
    array->items[index1] = array->items[index2];
    array->items[index2] = first;
}

void ktRefArrayRemoveAllObjects(ktRefArray* array) {
    while (array->count > 0) {
        // count drops before the release, so a destructor that looks at the array no longer finds
        // the object being destroyed.
        Ref* last = array->items[--array->count];
        if (last != nullptr)
            last->release();
    }
}

void ktRefArrayRemoveObjectAtIndex(ktRefArray* array, int64_t index, bool releaseObj) {
    // With releaseObj false the array's reference is not given back; whoever asked for that now
    // has to release it.
    if (releaseObj && array->items[index] != nullptr) {
        Ref* object = array->items[index];
        // Cleared first so that a search made from the object's destructor does not find it.
        array->items[index] = nullptr;
        object->release();
    }
    --array->count;
    // Removing index 1 of 5 leaves count 4 and a tail of 3: slots 2 to 4 move down to 1 to 3.
    const int64_t tail = array->count - index;
    if (tail > 0)
        std::memmove(array->items + index, array->items + index + 1, static_cast<size_t>(tail) * sizeof(Ref*));
}

void ktRefArrayFastRemoveObjectAtIndex(ktRefArray* array, int64_t index) {
    Ref* object = array->items[index];
    if (object != nullptr)
        object->release();
    // The last item fills the gap, so the order is lost but nothing shifts: removing index 1 from
    // A B C D gives A D C. For the last index the slot is copied onto itself.
    const int64_t last = --array->count;
    array->items[index] = array->items[last];
}

void ktRefArrayFastRemoveObject(ktRefArray* array, Ref* object) {
    const int64_t index = ktRefArrayGetIndexOfObject(array, object);
    if (index != KT_INVALID_INDEX)
        ktRefArrayFastRemoveObjectAtIndex(array, index);
}

void ktRefArrayRemoveObject(ktRefArray* array, Ref* object, bool releaseObj) {
    // Takes out the first occurrence only; others keep their slots and references.
    const int64_t index = ktRefArrayGetIndexOfObject(array, object);
    if (index != KT_INVALID_INDEX)
        ktRefArrayRemoveObjectAtIndex(array, index, releaseObj);
}

void ktRefArrayRemoveArray(ktRefArray* array, const ktRefArray* minusArray) {
    // Each entry of minusArray takes out one occurrence: A A B minus A leaves A B.
    // ktRefArrayFullRemoveArray would leave just B.
    for (int64_t i = 0; i < minusArray->count; ++i)
        ktRefArrayRemoveObject(array, minusArray->items[i]);
}

void ktRefArrayFullRemoveArray(ktRefArray* array, const ktRefArray* minusArray) {
    int64_t kept = 0;
    const int64_t n = array->count;
    // Kept items are packed to the front in their order. kept never passes i, so no unread slot is
    // overwritten: A B A C minus A gives B C.
    for (int64_t i = 0; i < n; ++i) {
        Ref* object = array->items[i];
        if (ktRefArrayContainsObject(minusArray, object)) {
            // Lowered before the release, as RemoveAllObjects does, so a
            // destructor that reads the array sees no freed item in range.
            array->items[i] = nullptr;
            if (object != nullptr)
                object->release();
        } else {
            array->items[kept++] = object;
        }
    }
    array->count = kept;
}

// ---- ktPtrArray

ktPtrArray* ktPtrArrayNew(int64_t capacity) {
    if (capacity <= 0)
        capacity = kDefaultCapacity;
    auto* array = static_cast<ktPtrArray*>(std::malloc(sizeof(ktPtrArray)));
    if (array == nullptr)
        return nullptr;
    array->count = 0;
    array->capacity = capacity;
    array->items = nullptr;
    if (!resizeStorage(array->items, capacity, kPtrArray)) {
        std::free(array);
        return nullptr;
    }
    return array;
}

void ktPtrArrayFree(ktPtrArray* array) {
    if (array == nullptr)
        return;
    // The values are left to their owners. The pointer comes by value, so the caller's copy
    // dangles afterwards and must not be used.
    array->count = 0;
    std::free(array->items);
    std::free(array);
}

bool ktPtrArrayDoubleCapacity(ktPtrArray* array) { return doubleCapacity(array, kPtrArray); }

bool ktPtrArrayEnsureExtraCapacity(ktPtrArray* array, int64_t extra) { return ensureExtra(array, extra, kPtrArray); }

int64_t ktPtrArrayGetIndexOfValue(const ktPtrArray* array, const void* value) {
    return indexOf(array->items, array->count, value);
}

bool ktPtrArrayContainsValue(const ktPtrArray* array, const void* value) {
    return ktPtrArrayGetIndexOfValue(array, value) != KT_INVALID_INDEX;
}

bool ktPtrArrayInsertValueAtIndex(ktPtrArray* array, void* value, int64_t index) {
    // ">=" rather than "==": an array that is already full (an append whose
    // growth failed) must still grow before the write.
    if (array->count + 1 >= array->capacity && !ktPtrArrayDoubleCapacity(array))
        return false;
    // The test above leaves a free slot after the insert: with 6 items in 7 slots it first grows
    // to 14. index may be 0 to count.
    const int64_t tail = array->count - index;
    if (tail > 0)
        std::memmove(array->items + index + 1, array->items + index, static_cast<size_t>(tail) * sizeof(void*));
    ++array->count;
    array->items[index] = value;
    return true;
}

bool ktPtrArrayAppendValue(ktPtrArray* array, void* value) {
    if (array->count >= array->capacity && !ktPtrArrayDoubleCapacity(array))
        return false;
    // With 6 items in 7 slots this fills the last slot, and the growth below makes 14. The value
    // is stored by then, so that growth failing still returns true.
    array->items[array->count++] = value;
    // Growth after the append keeps a free slot for the next one; if it fails
    // the check above catches the next append.
    if (array->count >= array->capacity)
        ktPtrArrayDoubleCapacity(array);
    return true;
}

bool ktPtrArrayAppendValueWithResize(ktPtrArray* array, void* value) {
    return ktPtrArrayEnsureExtraCapacity(array, 1) && ktPtrArrayAppendValue(array, value);
}

bool ktPtrArrayAppendArray(ktPtrArray* array, const ktPtrArray* plusArray) {
    if (!ktPtrArrayEnsureExtraCapacity(array, plusArray->count))
        return false;
    // Taken before the loop, so an array appended to itself is copied once: A B becomes A B A B.
    const int64_t n = plusArray->count;
    for (int64_t i = 0; i < n; ++i) {
        if (!ktPtrArrayAppendValue(array, plusArray->items[i]))
            return false;
    }
    return true;
}

bool ktPtrArrayAppendArrayWithResize(ktPtrArray* array, const ktPtrArray* plusArray) {
    return ktPtrArrayAppendArray(array, plusArray);
}

void ktPtrArrayRemoveAllValues(ktPtrArray* array) { array->count = 0; }

void ktPtrArrayRemoveValueAtIndex(ktPtrArray* array, int64_t index) {
    --array->count;
    for (int64_t i = index; i < array->count; ++i)
        array->items[i] = array->items[i + 1];
}

void ktPtrArrayFastRemoveValueAtIndex(ktPtrArray* array, int64_t index) {
    const int64_t last = --array->count;
    array->items[index] = array->items[last];
}

void ktPtrArrayRemoveValue(ktPtrArray* array, const void* value) {
    const int64_t index = ktPtrArrayGetIndexOfValue(array, value);
    if (index != KT_INVALID_INDEX)
        ktPtrArrayRemoveValueAtIndex(array, index);
}

void ktPtrArrayRemoveArray(ktPtrArray* array, const ktPtrArray* minusArray) {
    for (int64_t i = 0; i < minusArray->count; ++i)
        ktPtrArrayRemoveValue(array, minusArray->items[i]);
}

void ktPtrArrayFullRemoveArray(ktPtrArray* array, const ktPtrArray* minusArray) {
    // Every occurrence goes, in one pass; count stays at its old value until the end because the
    // loop still reads up to it.
    int64_t kept = 0;
    for (int64_t i = 0; i < array->count; ++i) {
        if (!ktPtrArrayContainsValue(minusArray, array->items[i]))
            array->items[kept++] = array->items[i];
    }
    array->count = kept;
}

} // namespace kite2d
