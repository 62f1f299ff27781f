#include "kite/base/Base64.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <climits>
#include <cstdlib>

namespace kite2d {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
static_assert(sizeof(kAlphabet) == 65, "base64 alphabet has 64 digits");

constexpr int8_t kNotADigit = -1;

constexpr std::array<int8_t, 256> makeDigitTable() {
    std::array<int8_t, 256> table{};
    for (auto& v : table) {
        v = kNotADigit;
    }
    for (int i = 0; i < 64; ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    }
    return table;
}

constexpr std::array<int8_t, 256> kDigits = makeDigitTable();

// Writes at most `capacity` bytes; false on a lone digit before "=".
bool decode(const unsigned char* in, unsigned int inLength, unsigned char* out, size_t capacity, size_t* written) {
    uint32_t group = 0;
    int pending = 0;
    size_t n = 0;
    auto put = [&](uint32_t byte) {
        if (n < capacity) {
            out[n++] = static_cast<unsigned char>(byte);
        }
    };
    for (unsigned int i = 0; i < inLength; ++i) {
        // Fast path: four digits in a row make a whole group.
        while (pending == 0 && inLength - i >= 4 && capacity - n >= 3) {
            const int32_t d0 = kDigits[in[i]], d1 = kDigits[in[i + 1]], d2 = kDigits[in[i + 2]],
                          d3 = kDigits[in[i + 3]];
            if ((d0 | d1 | d2 | d3) < 0) {
                break;
            }
            const uint32_t g = (uint32_t(d0) << 18) | (uint32_t(d1) << 12) | (uint32_t(d2) << 6) | uint32_t(d3);
            out[n] = static_cast<unsigned char>(g >> 16);
            out[n + 1] = static_cast<unsigned char>(g >> 8);
            out[n + 2] = static_cast<unsigned char>(g);
            n += 3;
            i += 4;
        }
        if (i >= inLength) {
            break;
        }
        const unsigned char c = in[i];
        if (c == '=') {
            if (pending == 1) {
                std::fprintf(stderr, "base64Decode: encoding incomplete: at least 2 bits missing");
                return false;
            }
            if (pending == 2) {
                put(group >> 4);
            } else if (pending == 3) {
                put(group >> 10);
                put(group >> 2);
            }
            pending = 0;
            break;
        }
        const int8_t digit = kDigits[c];
        if (digit == kNotADigit) {
            continue;
        }
        group = (group << 6) | static_cast<uint32_t>(digit);
        if (++pending == 4) {
            put(group >> 16);
            put(group >> 8);
            put(group);
            group = 0;
            pending = 0;
        }
    }
    *written = n;
    return true;
}

} // namespace

int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char** out) {
    // The count is returned as an int: refuse text whose bytes could not be counted.
    if ((inLength / 4) * 3 + 1 > static_cast<unsigned int>(INT_MAX)) {
        *out = nullptr;
        return 0;
    }
    const unsigned int capacity = (inLength / 4) * 3 + 1;
    *out = static_cast<unsigned char*>(std::malloc(capacity));
    if (*out == nullptr) {
        return 0;
    }
    size_t written = 0;
    if (in == nullptr && inLength > 0) {
        inLength = 0;
    }
    if (!decode(in, inLength, *out, capacity, &written)) {
        std::printf("Base64Utils: error decoding");
        std::fflush(stdout);
        std::free(*out);
        *out = nullptr;
        return 0;
    }
    return static_cast<int>(written);
}

int base64Encode(const unsigned char* in, unsigned int inLength, char** out) {
    // Beyond this the length wraps in 32 bits and overflows the int result.
    if (inLength > (static_cast<unsigned int>(INT_MAX) / 4) * 3) {
        *out = nullptr;
        return 0;
    }
    const unsigned int length = 4 * ((inLength + 2) / 3);
    *out = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    if (*out == nullptr) {
        return static_cast<int>(length);
    }
    char* p = *out;
    unsigned int i = 0;
    for (; i + 3 <= inLength; i += 3) {
        const uint32_t group = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
        *p++ = kAlphabet[(group >> 18) & 63];
        *p++ = kAlphabet[(group >> 12) & 63];
        *p++ = kAlphabet[(group >> 6) & 63];
        *p++ = kAlphabet[group & 63];
    }
    const unsigned int rest = inLength - i;
    if (rest > 0) {
        const uint32_t group = (uint32_t(in[i]) << 16) | (rest == 2 ? uint32_t(in[i + 1]) << 8 : 0);
        *p++ = kAlphabet[(group >> 18) & 63];
        *p++ = kAlphabet[(group >> 12) & 63];
        *p++ = rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
        *p++ = '=';
    }
    *p = '\0';
    return static_cast<int>(length);
}

} // namespace kite2d
