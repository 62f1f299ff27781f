#pragma once
// Buffer memory for video frames, audio frames and large received bodies.
//
// Alloc: malloc(size); when `zero` is true and the allocation succeeded,
// fills *zeroSize bytes with 0 if zeroSize is given (clamped to size), else
// all size bytes. Returns null on failure (nothing logged). The caller owns
// the block and frees it with the matching Free (which accepts null).
// Any thread.

#include <cstdint>

void* QVVideoMemoryAlloc(uint64_t size, bool zero, const uint64_t* zeroSize);
void QVVideoMemoryFree(void* p);
void* QVAudioMemoryAlloc(uint64_t size, bool zero, const uint64_t* zeroSize);
void QVAudioMemoryFree(void* p);
void* QVLargeMemoryAlloc(uint64_t size, bool zero, const uint64_t* zeroSize);
void QVLargeMemoryFree(void* p);
