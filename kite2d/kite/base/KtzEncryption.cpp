// The "KTZp" key stream: 1024 words made by enciphering a block with XXTEA
// (Corrected Block TEA) under the 128-bit key, XORed over the data.
#include "kite/base/ZipUtils.h"

#include <cstdint>
#include <cstring>
#include <mutex>

namespace kite2d {
namespace {

constexpr int kStreamWords = 1024;
// Words 0 to 511 of the data are all enciphered, then one word in 64.
constexpr ssize_t kFullyEncipheredWords = 512;
constexpr ssize_t kSparseStride = 64;

// The texture loader decrypts on its own thread while the kite thread may set
// a key: the key, the stream and its validity change together under this.
std::mutex g_keyMutex;
uint32_t g_keyParts[4] = {0, 0, 0, 0};
uint32_t g_stream[kStreamWords];
bool g_streamValid = false;

// XXTEA encipherment of v[0..n) in place (Wheeler and Needham, 1998).
void xxteaEncipher(uint32_t* v, int n, const uint32_t key[4]) {
    constexpr uint32_t kDelta = 0x9e3779b9;
    unsigned rounds = 6 + 52 / n;
    uint32_t sum = 0;
    uint32_t z = v[n - 1];
    uint32_t y;
    do {
        sum += kDelta;
        const unsigned e = (sum >> 2) & 3;
        int p;
        for (p = 0; p < n - 1; ++p) {
            y = v[p + 1];
            z = v[p] += (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
        }
        y = v[0];
        z = v[n - 1] += (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
    } while (--rounds);
}

// Caller holds g_keyMutex. The stream always starts from the all-zero block,
// so it depends on the current key alone, not on keys set before.
void deriveStreamLocked() {
    std::memset(g_stream, 0, sizeof g_stream);
    xxteaEncipher(g_stream, kStreamWords, g_keyParts);
    g_streamValid = true;
}

} // namespace

void ZipUtils::setPvrEncryptionKeyPart(int index, unsigned int value) {
    if (index < 0 || index > 3) {
        return;
    }
    std::lock_guard<std::mutex> lock(g_keyMutex);
    if (g_keyParts[index] != value) {
        g_keyParts[index] = value;
        g_streamValid = false;
    }
}

void ZipUtils::setPvrEncryptionKey(unsigned int keyPart1, unsigned int keyPart2, unsigned int keyPart3,
                                   unsigned int keyPart4) {
    setPvrEncryptionKeyPart(0, keyPart1);
    setPvrEncryptionKeyPart(1, keyPart2);
    setPvrEncryptionKeyPart(2, keyPart3);
    setPvrEncryptionKeyPart(3, keyPart4);
}

void ZipUtils::decodeEncodedPvr(unsigned int* data, ssize_t len) {
    if (data == nullptr || len <= 0) {
        return;
    }
    std::lock_guard<std::mutex> lock(g_keyMutex);
    if (!g_streamValid) {
        deriveStreamLocked();
    }
    int next = 0;
    const ssize_t dense = len < kFullyEncipheredWords ? len : kFullyEncipheredWords;
    for (ssize_t i = 0; i < dense; ++i) {
        data[i] ^= g_stream[next++];
        if (next >= kStreamWords) {
            next = 0;
        }
    }
    for (ssize_t i = kFullyEncipheredWords; i < len; i += kSparseStride) {
        data[i] ^= g_stream[next++];
        if (next >= kStreamWords) {
            next = 0;
        }
    }
}

} // namespace kite2d
