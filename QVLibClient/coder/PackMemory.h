// One-shot zlib helpers (zlib stream format, default window). Lengths are in
// bytes; the buffers stay the caller's. No state; any thread.
#pragma once

#include <cstdint>

// Inflates packed into out. True only when the stream ends and exactly fills
// outLength bytes; truncated, corrupt, short or oversized data gives false.
bool UnpackMemory(const uint8_t* packed, long packedLength, uint8_t* out, long outLength);

// Deflates at level 9 into at most *outLength bytes and stores the packed
// length there. True only when the stream finished and all input was used.
bool PackMemory(const uint8_t* data, long length, uint8_t* out, long* outLength);
