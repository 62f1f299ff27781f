// kite2d::StringUtils: printf-style formatting into a std::string, conversion
// between UTF-8, UTF-16 (char16_t, host byte order) and UTF-32 strings, the
// Unicode white-space and CJK tests, trimming trailing white space, and the
// character count of UTF-8 text. All functions are reentrant and never log.
#pragma once

#include "kite/base/StringUTF8.h"

#include <string>
#include <vector>

namespace kite2d {
namespace StringUtils {

// The formatted text, cut to its first 102,399 characters; the empty string
// when the working buffer cannot be had.
std::string format(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Strict conversions of a whole string. An empty input empties out and answers
// true. On ill-formed input (overlong or cut-short UTF-8, lone surrogates,
// values above U+10FFFF) they answer false and leave out as it was.
bool UTF8ToUTF16(const std::string& in, std::u16string& out);
bool UTF8ToUTF32(const std::string& in, std::u32string& out);
bool UTF16ToUTF8(const std::u16string& in, std::string& out);
bool UTF16ToUTF32(const std::u16string& in, std::u32string& out);
bool UTF32ToUTF8(const std::u32string& in, std::string& out);
bool UTF32ToUTF16(const std::u32string& in, std::u16string& out);

std::vector<char16_t> getChar16VectorFromUTF16String(const std::u16string& text);

// Characters in the text up to its first NUL byte; 0 when that part is empty
// or not well-formed UTF-8.
int getCharacterCountInUTF8String(const std::string& text);

// Index of the last unit that differs from c; 0xFFFFFFFF when there is none.
unsigned int getIndexOfLastNotChar16(const std::vector<char16_t>& units, char16_t c);

// Unicode White_Space: U+0009-000D, 0020, 0085, 00A0, 1680, 2000-200A, 2028,
// 2029, 202F, 205F and 3000 (not U+200B or U+FEFF).
bool isUnicodeSpace(char32_t ch);

// CJK ideographs, radicals, symbols and punctuation, kana, bopomofo, Hangul,
// compatibility forms, and the pictographs U+1F004-1F682; used for line breaks.
bool isCJKUnicode(char32_t ch);

// Erases the run of white space at the end (all of an all-space vector).
void trimUTF16Vector(std::vector<char16_t>& units);
void trimUTF32Vector(std::vector<char32_t>& units);

} // namespace StringUtils
} // namespace kite2d
