// Code-unit converters between UTF-8, UTF-16 (char16_t, host byte order) and
// UTF-32, and UTF-8 validators, on raw buffers with result codes. No byte-order
// mark is written, skipped or interpreted. Reentrant; no shared state.
//
// Every converter takes the input range [*sourceStart, sourceEnd) and the
// output range [*targetStart, targetEnd) and moves both start pointers past
// what it consumed and produced. On a stop (source exhausted or illegal,
// target exhausted) *sourceStart is left at the start of the character that
// stopped it, and nothing of that character has been written.
#pragma once

#include <cstddef>

namespace kite2d {

enum UTFConversionResult {
    UTF_CONVERSION_OK = 0, // all input converted
    UTF_SOURCE_EXHAUSTED = 1, // the input ends inside a character
    UTF_TARGET_EXHAUSTED = 2, // the next character does not fit in the output
    UTF_SOURCE_ILLEGAL = 3, // ill-formed input
};

// Lenient mode only changes how UTF-16 and UTF-32 input with lone surrogates is
// treated (see each converter); ill-formed UTF-8 always stops.
enum UTFConversionMode {
    UTF_STRICT = 0,
    UTF_LENIENT = 1,
};

// Continuation bytes announced by a lead byte: 0 for 0x00-0xBF, 1 for 0xC0-0xDF,
// 2 for 0xE0-0xEF, 3 for 0xF0-0xF7, 4 for 0xF8-0xFB, 5 for 0xFC-0xFF.
extern const unsigned char utf8TrailingBytes[256];

// Ill-formed UTF-8 (overlong, surrogates, above U+10FFFF, stray continuation
// bytes, 5- and 6-byte forms) stops with UTF_SOURCE_ILLEGAL; a sequence whose
// announced length runs past sourceEnd stops with UTF_SOURCE_EXHAUSTED.
UTFConversionResult convertUTF8ToUTF16(const unsigned char** sourceStart, const unsigned char* sourceEnd,
                                       char16_t** targetStart, char16_t* targetEnd, UTFConversionMode mode);
UTFConversionResult convertUTF8ToUTF32(const unsigned char** sourceStart, const unsigned char* sourceEnd,
                                       char32_t** targetStart, char32_t* targetEnd, UTFConversionMode mode);

// A high surrogate as the last unit stops with UTF_SOURCE_EXHAUSTED. Any other
// lone surrogate stops with UTF_SOURCE_ILLEGAL in strict mode; in lenient mode
// it is converted as if it were a character (three UTF-8 bytes, one UTF-32 unit).
UTFConversionResult convertUTF16ToUTF8(const char16_t** sourceStart, const char16_t* sourceEnd,
                                       unsigned char** targetStart, unsigned char* targetEnd, UTFConversionMode mode);
UTFConversionResult convertUTF16ToUTF32(const char16_t** sourceStart, const char16_t* sourceEnd, char32_t** targetStart,
                                        char32_t* targetEnd, UTFConversionMode mode);

// A surrogate value stops with UTF_SOURCE_ILLEGAL in strict mode and is written
// as three bytes in lenient mode. A value above 0x10FFFF is written as U+FFFD in
// both modes and the conversion goes on, returning UTF_SOURCE_ILLEGAL unless a
// later stop gives its own result.
UTFConversionResult convertUTF32ToUTF8(const char32_t** sourceStart, const char32_t* sourceEnd,
                                       unsigned char** targetStart, unsigned char* targetEnd, UTFConversionMode mode);

// Strict mode: a surrogate value stops with UTF_SOURCE_ILLEGAL; a value above
// 0x10FFFF is skipped and the conversion goes on, returning UTF_SOURCE_ILLEGAL
// unless a later stop gives its own result. Lenient mode writes U+FFFD for both.
UTFConversionResult convertUTF32ToUTF16(const char32_t** sourceStart, const char32_t* sourceEnd, char16_t** targetStart,
                                        char16_t* targetEnd, UTFConversionMode mode);

// Whether the length bytes at source (length 1 to 6) are one well-formed
// UTF-8 character. The caller guarantees that length bytes are readable.
bool isValidUTF8Char(const unsigned char* source, int length);

// Whether the character whose lead byte is at source is well-formed and ends
// by sourceEnd.
bool isValidUTF8CharAt(const unsigned char* source, const unsigned char* sourceEnd);

// The length a lead byte announces, 1 to 6.
int utf8CharLength(unsigned char leadByte);

// Characters in NUL-terminated UTF-8 text; 0 when empty or not well-formed.
int countUTF8Chars(const unsigned char* text);

// Validates from *source to sourceEnd character by character, moving *source
// past each valid one. False at the first character that is cut short or not
// well-formed (*source then stays on it); true when the end is reached.
bool isValidUTF8Run(const unsigned char** source, const unsigned char* sourceEnd);

} // namespace kite2d
