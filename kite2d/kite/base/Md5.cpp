/*
 * Computes an MD5 digest over input that arrives in pieces. md5Init sets the starting values,
 * md5Append hands complete 64-byte blocks to compress and keeps the remainder in the state's
 * buffer, and md5Finish pads by calling md5Append itself before it writes out the chaining words.
 * The bit count doubles as the buffer's fill level, so no separate position is stored. The three
 * must be called in that order on one state, with any number of appends in between.
 */
#include "kite/base/Md5.h"

#include <cstring>

namespace kite2d {
namespace {

// floor(abs(sin(i + 1)) * 2^32), the additive constants of the 64 steps.
const uint32_t kT[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// n must lie between 1 and 31, since a shift of a 32-bit value by 32 is undefined; the steps below
// pass 4 to 23.
inline uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// The four round functions of the published algorithm, in forms with fewer operations.
#define MD5_F(b, c, d) ((((c) ^ (d)) & (b)) ^ (d))
#define MD5_G(b, c, d) ((((b) ^ (c)) & (d)) ^ (c))
#define MD5_H(b, c, d) ((b) ^ (c) ^ (d))
#define MD5_I(b, c, d) ((c) ^ ((b) | ~(d)))
// Two statements, so it cannot be the unbraced body of an if or a loop. Only the first variable
// changes; the callers rotate the argument order instead of moving values between variables. The
// additions rely on unsigned wrap-around modulo 2^32.
#define MD5_STEP(f, a, b, c, d, x, t, s)                                                                               \
    (a) += MD5_##f((b), (c), (d)) + (x) + (t);                                                                         \
    (a) = rotl((a), (s)) + (b);

// Mixes one 64-byte block into the chaining words through four rounds of 16 steps. Each round uses
// every message word once, in its own order.
void compress(uint32_t abcd[4], const uint8_t block[64]) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) {
        // Little-endian whatever the host's byte order: bytes 01 02 03 04 give 0x04030201.
        // Building the word from bytes also lets block have any alignment, which matters because
        // md5Append passes pointers into the caller's data.
        x[i] = uint32_t(block[i * 4]) | (uint32_t(block[i * 4 + 1]) << 8) | (uint32_t(block[i * 4 + 2]) << 16) |
               (uint32_t(block[i * 4 + 3]) << 24);
    }
    uint32_t a = abcd[0], b = abcd[1], c = abcd[2], d = abcd[3];
    MD5_STEP(F, a, b, c, d, x[0], kT[0], 7);
    MD5_STEP(F, d, a, b, c, x[1], kT[1], 12);
    MD5_STEP(F, c, d, a, b, x[2], kT[2], 17);
    MD5_STEP(F, b, c, d, a, x[3], kT[3], 22);
    MD5_STEP(F, a, b, c, d, x[4], kT[4], 7);
    MD5_STEP(F, d, a, b, c, x[5], kT[5], 12);
    MD5_STEP(F, c, d, a, b, x[6], kT[6], 17);
    MD5_STEP(F, b, c, d, a, x[7], kT[7], 22);
    MD5_STEP(F, a, b, c, d, x[8], kT[8], 7);
    MD5_STEP(F, d, a, b, c, x[9], kT[9], 12);
    MD5_STEP(F, c, d, a, b, x[10], kT[10], 17);
    MD5_STEP(F, b, c, d, a, x[11], kT[11], 22);
    MD5_STEP(F, a, b, c, d, x[12], kT[12], 7);
    MD5_STEP(F, d, a, b, c, x[13], kT[13], 12);
    MD5_STEP(F, c, d, a, b, x[14], kT[14], 17);
    MD5_STEP(F, b, c, d, a, x[15], kT[15], 22);
    // Round two starts at word 1 and advances by 5 modulo 16: 1, 6, 11, 0 and so on.
    MD5_STEP(G, a, b, c, d, x[1], kT[16], 5);
    MD5_STEP(G, d, a, b, c, x[6], kT[17], 9);
    MD5_STEP(G, c, d, a, b, x[11], kT[18], 14);
    MD5_STEP(G, b, c, d, a, x[0], kT[19], 20);
    MD5_STEP(G, a, b, c, d, x[5], kT[20], 5);
    MD5_STEP(G, d, a, b, c, x[10], kT[21], 9);
    MD5_STEP(G, c, d, a, b, x[15], kT[22], 14);
    MD5_STEP(G, b, c, d, a, x[4], kT[23], 20);
    MD5_STEP(G, a, b, c, d, x[9], kT[24], 5);
    MD5_STEP(G, d, a, b, c, x[14], kT[25], 9);
    MD5_STEP(G, c, d, a, b, x[3], kT[26], 14);
    MD5_STEP(G, b, c, d, a, x[8], kT[27], 20);
    MD5_STEP(G, a, b, c, d, x[13], kT[28], 5);
    MD5_STEP(G, d, a, b, c, x[2], kT[29], 9);
    MD5_STEP(G, c, d, a, b, x[7], kT[30], 14);
    MD5_STEP(G, b, c, d, a, x[12], kT[31], 20);
    // Round three starts at word 5 and advances by 3 modulo 16: 5, 8, 11, 14, 1.
    MD5_STEP(H, a, b, c, d, x[5], kT[32], 4);
    MD5_STEP(H, d, a, b, c, x[8], kT[33], 11);
    MD5_STEP(H, c, d, a, b, x[11], kT[34], 16);
    MD5_STEP(H, b, c, d, a, x[14], kT[35], 23);
    MD5_STEP(H, a, b, c, d, x[1], kT[36], 4);
    MD5_STEP(H, d, a, b, c, x[4], kT[37], 11);
    MD5_STEP(H, c, d, a, b, x[7], kT[38], 16);
    MD5_STEP(H, b, c, d, a, x[10], kT[39], 23);
    MD5_STEP(H, a, b, c, d, x[13], kT[40], 4);
    MD5_STEP(H, d, a, b, c, x[0], kT[41], 11);
    MD5_STEP(H, c, d, a, b, x[3], kT[42], 16);
    MD5_STEP(H, b, c, d, a, x[6], kT[43], 23);
    MD5_STEP(H, a, b, c, d, x[9], kT[44], 4);
    MD5_STEP(H, d, a, b, c, x[12], kT[45], 11);
    MD5_STEP(H, c, d, a, b, x[15], kT[46], 16);
    MD5_STEP(H, b, c, d, a, x[2], kT[47], 23);
    // Round four starts at word 0 and advances by 7 modulo 16: 0, 7, 14, 5.
    MD5_STEP(I, a, b, c, d, x[0], kT[48], 6);
    MD5_STEP(I, d, a, b, c, x[7], kT[49], 10);
    MD5_STEP(I, c, d, a, b, x[14], kT[50], 15);
    MD5_STEP(I, b, c, d, a, x[5], kT[51], 21);
    MD5_STEP(I, a, b, c, d, x[12], kT[52], 6);
    MD5_STEP(I, d, a, b, c, x[3], kT[53], 10);
    MD5_STEP(I, c, d, a, b, x[10], kT[54], 15);
    MD5_STEP(I, b, c, d, a, x[1], kT[55], 21);
    MD5_STEP(I, a, b, c, d, x[8], kT[56], 6);
    MD5_STEP(I, d, a, b, c, x[15], kT[57], 10);
    MD5_STEP(I, c, d, a, b, x[6], kT[58], 15);
    MD5_STEP(I, b, c, d, a, x[13], kT[59], 21);
    MD5_STEP(I, a, b, c, d, x[4], kT[60], 6);
    MD5_STEP(I, d, a, b, c, x[11], kT[61], 10);
    MD5_STEP(I, c, d, a, b, x[2], kT[62], 15);
    MD5_STEP(I, b, c, d, a, x[9], kT[63], 21);
    // The result is added to the chaining words, not stored over them, which is why the rounds
    // work on copies.
    abcd[0] += a;
    abcd[1] += b;
    abcd[2] += c;
    abcd[3] += d;
}

#undef MD5_STEP
#undef MD5_F
#undef MD5_G
#undef MD5_H
#undef MD5_I

} // namespace

void md5Init(Md5State* state) {
    state->count[0] = 0;
    state->count[1] = 0;
    state->abcd[0] = 0x67452301;
    state->abcd[1] = 0xefcdab89;
    state->abcd[2] = 0x98badcfe;
    state->abcd[3] = 0x10325476;
    std::memset(state->buf, 0, sizeof state->buf);
}

void md5Append(Md5State* state, const uint8_t* data, int count) {
    if (count <= 0 || data == nullptr) {
        return;
    }
    // Bytes already waiting in buf, so this must be read before the count changes: 800 bits are
    // 100 bytes, which leaves 36 after one full block.
    const uint32_t offset = (state->count[0] >> 3) & 63;
    const uint32_t bits = static_cast<uint32_t>(count) << 3;
    // The shift by 3 above drops the top three bits of count; they belong in the high word.
    state->count[1] += static_cast<uint32_t>(count) >> 29;
    state->count[0] += bits;
    // An unsigned sum smaller than one of its addends has wrapped: 0xfffffff8 + 16 gives 8, so one
    // is carried.
    if (state->count[0] < bits) {
        state->count[1] += 1;
    }

    const uint8_t* p = data;
    uint32_t left = static_cast<uint32_t>(count);
    if (offset != 0) {
        // Tops up the pending block first. With 60 bytes waiting and 10 new ones, 4 complete the
        // block and 6 are left for the code below.
        const uint32_t take = left < 64 - offset ? left : 64 - offset;
        std::memcpy(state->buf + offset, p, take);
        if (offset + take < 64) {
            return;
        }
        p += take;
        left -= take;
        compress(state->abcd, state->buf);
    }
    // Whole blocks are read straight from the caller's data, without a copy through buf.
    for (; left >= 64; p += 64, left -= 64) {
        compress(state->abcd, p);
    }
    // At most 63 bytes remain, and they start at buf[0], where the next call's offset expects
    // them.
    if (left > 0) {
        std::memcpy(state->buf, p, left);
    }
}

void md5Finish(Md5State* state, uint8_t digest[16]) {
    static const uint8_t kPad[64] = {0x80};
    uint8_t length[8];
    for (int i = 0; i < 8; ++i) {
        // Must be taken before the padding goes in, because md5Append counts the padding as well.
        // i >> 2 picks the word and (i & 3) << 3 the shift: 0, 8, 16 or 24.
        length[i] = static_cast<uint8_t>(state->count[i >> 2] >> ((i & 3) << 3));
    }
    const uint32_t offset = (state->count[0] >> 3) & 63;
    // Between 1 and 64 bytes, ending 8 short of a block boundary. An offset of 3 gives 53, up to
    // 56; an offset of 56 has no room for the length and gives 64, up to 120.
    const int padLength = static_cast<int>(((55 - offset) & 63) + 1);
    md5Append(state, kPad, padLength);
    // These 8 bytes complete the block, so md5Append compresses it and abcd is final when the loop
    // reads it.
    md5Append(state, length, 8);
    for (int i = 0; i < 16; ++i) {
        digest[i] = static_cast<uint8_t>(state->abcd[i >> 2] >> ((i & 3) << 3));
    }
}

} // namespace kite2d
