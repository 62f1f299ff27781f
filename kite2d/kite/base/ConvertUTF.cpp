#include "kite/base/ConvertUTF.h"

#include <cstdint>
#include <cstring>

namespace kite2d {

namespace {

constexpr char32_t kReplacementChar = 0xFFFD;
constexpr char32_t kMaxBMP = 0xFFFF;
constexpr char32_t kMaxLegalUTF32 = 0x10FFFF;
constexpr char32_t kHighSurrogateStart = 0xD800;
constexpr char32_t kHighSurrogateEnd = 0xDBFF;
constexpr char32_t kLowSurrogateStart = 0xDC00;
constexpr char32_t kLowSurrogateEnd = 0xDFFF;
constexpr int kHalfShift = 10;
constexpr char32_t kHalfBase = 0x10000;
constexpr char32_t kHalfMask = 0x3FF;

// Lead-byte marks for encoded lengths 0..4 (index 0 unused).
constexpr unsigned char kFirstByteMark[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};

bool isSurrogate(char32_t ch) { return ch >= kHighSurrogateStart && ch <= kLowSurrogateEnd; }
bool isHighSurrogate(char32_t ch) { return ch >= kHighSurrogateStart && ch <= kHighSurrogateEnd; }
bool isLowSurrogate(char32_t ch) { return ch >= kLowSurrogateStart && ch <= kLowSurrogateEnd; }

int utf8EncodedLength(char32_t ch) {
    if (ch < 0x80) {
        return 1;
    }
    if (ch < 0x800) {
        return 2;
    }
    if (ch < 0x10000) {
        return 3;
    }
    return 4;
}

// Writes ch (at most U+10FFFF, surrogates allowed) as UTF-8 at target; the
// caller has checked that the bytes fit.
void writeUTF8(char32_t ch, int length, unsigned char* target) {
    switch (length) {
    case 4:
        target[3] = static_cast<unsigned char>((ch | 0x80) & 0xBF);
        ch >>= 6;
        [[fallthrough]];
    case 3:
        target[2] = static_cast<unsigned char>((ch | 0x80) & 0xBF);
        ch >>= 6;
        [[fallthrough]];
    case 2:
        target[1] = static_cast<unsigned char>((ch | 0x80) & 0xBF);
        ch >>= 6;
        [[fallthrough]];
    case 1: target[0] = static_cast<unsigned char>(ch | kFirstByteMark[length]); break;
    default: break;
    }
}

// Decodes a validated sequence of 1 to 4 bytes.
char32_t readUTF8(const unsigned char* source, int length) {
    static constexpr unsigned char kLeadMask[5] = {0x00, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t ch = source[0] & kLeadMask[length];
    for (int i = 1; i < length; ++i) {
        ch = (ch << 6) | (source[i] & 0x3F);
    }
    return ch;
}

// Shared decoding loop of the two UTF-8 converters; Put writes one code point
// and answers false when it does not fit.
template <typename Target, typename Put>
UTFConversionResult convertFromUTF8(const unsigned char** sourceStart, const unsigned char* sourceEnd,
                                    Target** targetStart, Target* targetEnd, Put put) {
    const unsigned char* source = *sourceStart;
    Target* target = *targetStart;
    UTFConversionResult result = UTF_CONVERSION_OK;
    while (source < sourceEnd) {
        // Runs of ASCII, most of the engine's text, skip the table and checks.
        while (source < sourceEnd && *source < 0x80 && target < targetEnd) {
            *target++ = *source++;
        }
        if (source == sourceEnd) {
            break;
        }
        int length = utf8TrailingBytes[*source] + 1;
        if (length > sourceEnd - source) {
            result = UTF_SOURCE_EXHAUSTED;
            break;
        }
        if (!isValidUTF8Char(source, length)) {
            result = UTF_SOURCE_ILLEGAL;
            break;
        }
        if (!put(readUTF8(source, length), target, targetEnd)) {
            result = UTF_TARGET_EXHAUSTED;
            break;
        }
        source += length;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

// Reads one character from UTF-16 input. Answers the result to stop with, or
// UTF_CONVERSION_OK with the code point and the units it took.
UTFConversionResult readUTF16(const char16_t* source, const char16_t* sourceEnd, UTFConversionMode mode, char32_t& ch,
                              int& units) {
    ch = source[0];
    units = 1;
    if (isHighSurrogate(ch)) {
        if (source + 1 >= sourceEnd) {
            return UTF_SOURCE_EXHAUSTED;
        }
        char32_t ch2 = source[1];
        if (isLowSurrogate(ch2)) {
            ch = ((ch - kHighSurrogateStart) << kHalfShift) + (ch2 - kLowSurrogateStart) + kHalfBase;
            units = 2;
        } else if (mode == UTF_STRICT) {
            return UTF_SOURCE_ILLEGAL;
        }
    } else if (isLowSurrogate(ch) && mode == UTF_STRICT) {
        return UTF_SOURCE_ILLEGAL;
    }
    return UTF_CONVERSION_OK;
}

} // namespace

const unsigned char utf8TrailingBytes[256] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0x00
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0x20
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0x40
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0x60
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0x80
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0xA0
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, // 0xC0
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, // 0xE0
};
static_assert(sizeof(utf8TrailingBytes) == 256, "one entry per byte value");

bool isValidUTF8Char(const unsigned char* source, int length) {
    if (length < 1 || length > 4) {
        return false;
    }
    for (int i = length - 1; i >= 1; --i) {
        if (source[i] < 0x80 || source[i] > 0xBF) {
            return false;
        }
    }
    if (length >= 2) {
        unsigned char second = source[1];
        switch (source[0]) {
        case 0xE0:
            if (second < 0xA0) {
                return false;
            }
            break;
        case 0xED:
            if (second > 0x9F) {
                return false;
            }
            break;
        case 0xF0:
            if (second < 0x90) {
                return false;
            }
            break;
        case 0xF4:
            if (second > 0x8F) {
                return false;
            }
            break;
        default: break;
        }
    }
    unsigned char lead = source[0];
    if ((lead >= 0x80 && lead < 0xC2) || lead > 0xF4) {
        return false;
    }
    return true;
}

int utf8CharLength(unsigned char leadByte) { return utf8TrailingBytes[leadByte] + 1; }

bool isValidUTF8CharAt(const unsigned char* source, const unsigned char* sourceEnd) {
    int length = utf8CharLength(*source);
    if (length > sourceEnd - source) {
        return false;
    }
    return isValidUTF8Char(source, length);
}

int countUTF8Chars(const unsigned char* text) {
    std::size_t left = std::strlen(reinterpret_cast<const char*>(text));
    int count = 0;
    while (left > 0) {
        int length = utf8CharLength(*text);
        if (static_cast<std::size_t>(length) > left || !isValidUTF8Char(text, length)) {
            return 0;
        }
        text += length;
        left -= static_cast<std::size_t>(length);
        ++count;
    }
    return count;
}

bool isValidUTF8Run(const unsigned char** source, const unsigned char* sourceEnd) {
    while (*source != sourceEnd) {
        int length = utf8CharLength(**source);
        if (length > sourceEnd - *source || !isValidUTF8Char(*source, length)) {
            return false;
        }
        *source += length;
    }
    return true;
}

UTFConversionResult convertUTF8ToUTF16(const unsigned char** sourceStart, const unsigned char* sourceEnd,
                                       char16_t** targetStart, char16_t* targetEnd, UTFConversionMode) {
    return convertFromUTF8(sourceStart, sourceEnd, targetStart, targetEnd,
                           [](char32_t ch, char16_t*& target, char16_t* end) {
                               if (ch <= kMaxBMP) {
                                   if (target >= end) {
                                       return false;
                                   }
                                   *target++ = static_cast<char16_t>(ch);
                                   return true;
                               }
                               if (end - target < 2) {
                                   return false;
                               }
                               ch -= kHalfBase;
                               *target++ = static_cast<char16_t>((ch >> kHalfShift) + kHighSurrogateStart);
                               *target++ = static_cast<char16_t>((ch & kHalfMask) + kLowSurrogateStart);
                               return true;
                           });
}

UTFConversionResult convertUTF8ToUTF32(const unsigned char** sourceStart, const unsigned char* sourceEnd,
                                       char32_t** targetStart, char32_t* targetEnd, UTFConversionMode) {
    return convertFromUTF8(sourceStart, sourceEnd, targetStart, targetEnd,
                           [](char32_t ch, char32_t*& target, char32_t* end) {
                               if (target >= end) {
                                   return false;
                               }
                               *target++ = ch;
                               return true;
                           });
}

UTFConversionResult convertUTF16ToUTF8(const char16_t** sourceStart, const char16_t* sourceEnd,
                                       unsigned char** targetStart, unsigned char* targetEnd, UTFConversionMode mode) {
    const char16_t* source = *sourceStart;
    unsigned char* target = *targetStart;
    UTFConversionResult result = UTF_CONVERSION_OK;
    while (source < sourceEnd) {
        while (source < sourceEnd && *source < 0x80 && target < targetEnd) {
            *target++ = static_cast<unsigned char>(*source++);
        }
        if (source == sourceEnd) {
            break;
        }
        char32_t ch;
        int units;
        result = readUTF16(source, sourceEnd, mode, ch, units);
        if (result != UTF_CONVERSION_OK) {
            break;
        }
        int length = utf8EncodedLength(ch);
        if (length > targetEnd - target) {
            result = UTF_TARGET_EXHAUSTED;
            break;
        }
        writeUTF8(ch, length, target);
        target += length;
        source += units;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

UTFConversionResult convertUTF16ToUTF32(const char16_t** sourceStart, const char16_t* sourceEnd, char32_t** targetStart,
                                        char32_t* targetEnd, UTFConversionMode mode) {
    const char16_t* source = *sourceStart;
    char32_t* target = *targetStart;
    UTFConversionResult result = UTF_CONVERSION_OK;
    while (source < sourceEnd) {
        char32_t ch;
        int units;
        result = readUTF16(source, sourceEnd, mode, ch, units);
        if (result != UTF_CONVERSION_OK) {
            break;
        }
        if (target >= targetEnd) {
            result = UTF_TARGET_EXHAUSTED;
            break;
        }
        *target++ = ch;
        source += units;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

UTFConversionResult convertUTF32ToUTF8(const char32_t** sourceStart, const char32_t* sourceEnd,
                                       unsigned char** targetStart, unsigned char* targetEnd, UTFConversionMode mode) {
    const char32_t* source = *sourceStart;
    unsigned char* target = *targetStart;
    UTFConversionResult result = UTF_CONVERSION_OK;
    while (source < sourceEnd) {
        char32_t ch = *source;
        if (mode == UTF_STRICT && isSurrogate(ch)) {
            result = UTF_SOURCE_ILLEGAL;
            break;
        }
        bool illegal = ch > kMaxLegalUTF32;
        if (illegal) {
            ch = kReplacementChar;
        }
        int length = utf8EncodedLength(ch);
        if (length > targetEnd - target) {
            result = UTF_TARGET_EXHAUSTED;
            break;
        }
        if (illegal) {
            result = UTF_SOURCE_ILLEGAL;
        }
        writeUTF8(ch, length, target);
        target += length;
        ++source;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

UTFConversionResult convertUTF32ToUTF16(const char32_t** sourceStart, const char32_t* sourceEnd, char16_t** targetStart,
                                        char16_t* targetEnd, UTFConversionMode mode) {
    const char32_t* source = *sourceStart;
    char16_t* target = *targetStart;
    UTFConversionResult result = UTF_CONVERSION_OK;
    while (source < sourceEnd) {
        char32_t ch = *source;
        if (ch > kMaxLegalUTF32 && mode == UTF_STRICT) {
            result = UTF_SOURCE_ILLEGAL;
            ++source;
            continue;
        }
        if (ch > kMaxLegalUTF32 || isSurrogate(ch)) {
            if (mode == UTF_STRICT) {
                result = UTF_SOURCE_ILLEGAL;
                break;
            }
            ch = kReplacementChar;
        }
        if (ch <= kMaxBMP) {
            if (target >= targetEnd) {
                result = UTF_TARGET_EXHAUSTED;
                break;
            }
            *target++ = static_cast<char16_t>(ch);
        } else {
            if (targetEnd - target < 2) {
                result = UTF_TARGET_EXHAUSTED;
                break;
            }
            ch -= kHalfBase;
            *target++ = static_cast<char16_t>((ch >> kHalfShift) + kHighSurrogateStart);
            *target++ = static_cast<char16_t>((ch & kHalfMask) + kLowSurrogateStart);
        }
        ++source;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

} // namespace kite2d
