#pragma once
// Internal to Image's container readers: little-endian fields read from a
// file's bytes only after checking they are there, and the helpers the
// readers share. Not a public header.

#include <cstdint>
#include <cstring>

namespace kite2d {
namespace imagebytes {

class Reader {
public:
    Reader(const unsigned char* data, int64_t size) : _data(data), _size(size < 0 ? 0 : uint64_t(size)) {}

    uint64_t size() const { return _size; }
    // True when `length` bytes from `offset` lie inside the bytes.
    bool has(uint64_t offset, uint64_t length) const { return offset <= _size && length <= _size - offset; }

    bool le32(uint64_t offset, uint32_t* out) const {
        if (!has(offset, 4)) {
            return false;
        }
        const unsigned char* p = _data + offset;
        *out = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
        return true;
    }

    bool le64(uint64_t offset, uint64_t* out) const {
        uint32_t low = 0, high = 0;
        if (!le32(offset, &low) || !le32(offset + 4, &high)) {
            return false;
        }
        *out = uint64_t(low) | (uint64_t(high) << 32);
        return true;
    }

    bool equals(uint64_t offset, const char* text, uint64_t length) const {
        return has(offset, length) && std::memcmp(_data + offset, text, length) == 0;
    }

    const unsigned char* at(uint64_t offset) const { return _data + offset; }

private:
    const unsigned char* _data;
    uint64_t _size;
};

inline bool isPowerOfTwo(uint64_t v) { return v != 0 && (v & (v - 1)) == 0; }

// A side as the engine's signed 32-bit width and height can hold it.
inline bool isUsableSide(uint32_t v) { return v >= 1 && v <= uint32_t(INT32_MAX); }

inline uint32_t halved(uint32_t v) { return v > 1 ? v / 2 : 1; }

// The mipmap levels of a DDS or KTX file: 4 x 4 blocks of blockSize bytes,
// one level after another with `gap` bytes between them (KTX's image-size
// fields). Levels run for i below the count, capped at 16, while either side
// is non-zero, each at least 1 x 1, the sides halving from the first level.
struct BlockLevel {
    uint32_t width, height;
    uint64_t offset; // of the level's blocks, from the first level's
    uint64_t bytes;
};

struct BlockLevelPlan {
    BlockLevel levels[16];
    int count = 0;
    uint64_t decodedBytes = 0; // sum of width x height x 4
};

// False when a level's blocks reach past `available` bytes from the first level.
inline bool planBlockLevels(uint32_t width, uint32_t height, uint32_t levelCount, uint64_t blockSize, uint64_t gap,
                            uint64_t available, BlockLevelPlan* plan) {
    plan->count = 0;
    plan->decodedBytes = 0;
    uint64_t offset = 0;
    uint32_t w = width, h = height;
    for (uint32_t i = 0; i < levelCount && i < 16 && (w || h); ++i) {
        const uint32_t lw = w ? w : 1, lh = h ? h : 1;
        const uint64_t bytes = ((uint64_t(lw) + 3) / 4) * ((uint64_t(lh) + 3) / 4) * blockSize;
        if (offset > available || bytes > available - offset) {
            return false;
        }
        plan->levels[plan->count++] = {lw, lh, offset, bytes};
        plan->decodedBytes += uint64_t(lw) * lh * 4;
        offset += bytes + gap;
        w /= 2;
        h /= 2;
    }
    return plan->count > 0;
}

} // namespace imagebytes
} // namespace kite2d
