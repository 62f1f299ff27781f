#pragma once
// Growable C arrays for the scheduler's timers and the action manager's
// actions: plain records appended to and removed from in place, without an
// allocation per item.
//
// ktRefArray holds retained Ref pointers: storing an object retains it,
// dropping it releases it (except RemoveObjectAtIndex/RemoveObject with
// releaseObj false). ktPtrArray holds untyped pointers it does not own.
//
// Growth doubles the capacity. Every write that needs room grows first; when
// the storage cannot grow (out of memory, or a size that would overflow) the
// array is left as it was, the failure is logged through kite2d::log and the
// call answers false (nothing is retained or stored). Indexes must lie inside
// the array (not checked). Kite thread only.

#include "kite/base/SharedValues.h"

#include <cstdint>

namespace kite2d {

class Ref;

struct ktRefArray {
    int64_t count; // items in use
    int64_t capacity; // item slots allocated
    Ref** items; // `capacity` slots
};

struct ktPtrArray {
    int64_t count;
    int64_t capacity;
    void** items;
};

// Capacity 0 means 7; the slots start zeroed. Null when out of memory.
ktRefArray* ktRefArrayNew(int64_t capacity);
// Releases every item, frees the array and sets `array` to null; null is
// ignored.
void ktRefArrayFree(ktRefArray*& array);
bool ktRefArrayDoubleCapacity(ktRefArray* array);
// Doubles until capacity >= count + extra.
bool ktRefArrayEnsureExtraCapacity(ktRefArray* array, int64_t extra);
// Capacity down to count (1 for an empty array); a failed shrink keeps the
// larger storage.
void ktRefArrayShrink(ktRefArray* array);
int64_t ktRefArrayGetIndexOfObject(const ktRefArray* array, const Ref* object);
bool ktRefArrayContainsObject(const ktRefArray* array, const Ref* object);
// Retains and stores at the end.
bool ktRefArrayAppendObject(ktRefArray* array, Ref* object);
bool ktRefArrayAppendObjectWithResize(ktRefArray* array, Ref* object);
// Appends (retaining) every item of `plusArray` in order.
bool ktRefArrayAppendArray(ktRefArray* array, const ktRefArray* plusArray);
bool ktRefArrayAppendArrayWithResize(ktRefArray* array, const ktRefArray* plusArray);
// index in [0, count]; later items move up by one.
bool ktRefArrayInsertObjectAtIndex(ktRefArray* array, Ref* object, int64_t index);
void ktRefArraySwapObjectsAtIndexes(ktRefArray* array, int64_t index1, int64_t index2);
// Releases from the last item to the first, lowering count before each
// release (a destructor that looks at the array sees it consistent).
void ktRefArrayRemoveAllObjects(ktRefArray* array);
// Later items move down by one.
void ktRefArrayRemoveObjectAtIndex(ktRefArray* array, int64_t index, bool releaseObj = true);
// The last item moves into the slot (order not kept).
void ktRefArrayFastRemoveObjectAtIndex(ktRefArray* array, int64_t index);
void ktRefArrayFastRemoveObject(ktRefArray* array, Ref* object);
// First occurrence only; nothing when absent.
void ktRefArrayRemoveObject(ktRefArray* array, Ref* object, bool releaseObj = true);
// The first occurrence of each item of `minusArray`.
void ktRefArrayRemoveArray(ktRefArray* array, const ktRefArray* minusArray);
// Every item contained in `minusArray`, in one pass keeping the rest in order.
void ktRefArrayFullRemoveArray(ktRefArray* array, const ktRefArray* minusArray);

// Capacity 0 means 7; slots not zeroed. Null when out of memory.
ktPtrArray* ktPtrArrayNew(int64_t capacity);
void ktPtrArrayFree(ktPtrArray* array);
bool ktPtrArrayDoubleCapacity(ktPtrArray* array);
bool ktPtrArrayEnsureExtraCapacity(ktPtrArray* array, int64_t extra);
int64_t ktPtrArrayGetIndexOfValue(const ktPtrArray* array, const void* value);
bool ktPtrArrayContainsValue(const ktPtrArray* array, const void* value);
// Keeps one free slot after the write: doubles first when count + 1 would
// reach the capacity.
bool ktPtrArrayInsertValueAtIndex(ktPtrArray* array, void* value, int64_t index);
// Stores at the end, then doubles when the array became full, so the next
// append has room.
bool ktPtrArrayAppendValue(ktPtrArray* array, void* value);
bool ktPtrArrayAppendValueWithResize(ktPtrArray* array, void* value);
bool ktPtrArrayAppendArray(ktPtrArray* array, const ktPtrArray* plusArray);
bool ktPtrArrayAppendArrayWithResize(ktPtrArray* array, const ktPtrArray* plusArray);
void ktPtrArrayRemoveAllValues(ktPtrArray* array);
void ktPtrArrayRemoveValueAtIndex(ktPtrArray* array, int64_t index);
void ktPtrArrayFastRemoveValueAtIndex(ktPtrArray* array, int64_t index);
void ktPtrArrayRemoveValue(ktPtrArray* array, const void* value);
void ktPtrArrayRemoveArray(ktPtrArray* array, const ktPtrArray* minusArray);
void ktPtrArrayFullRemoveArray(ktPtrArray* array, const ktPtrArray* minusArray);

} // namespace kite2d
