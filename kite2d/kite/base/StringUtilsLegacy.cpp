/*
 * Adapts raw pointers and unsigned short units to the string and vector types of StringUtils, then
 * copies the results back. The two converters return arrays that the caller owns, while the other
 * functions return plain values or edit the caller's vector.
 */
#include "kite/base/StringUtilsLegacy.h"

#include "kite/base/StringUtils.h"

#include <cstring>
#include <new>
#include <string>

namespace kite2d {

int kt_wcslen(const unsigned short* text) {
    if (!text) {
        return -1;
    }
    int n = 0;
    while (text[n] != 0) {
        ++n;
    }
    return n;
}

long kt_utf8_strlen(const char* text, int) {
    if (!text) {
        return -1;
    }
    return StringUtils::getCharacterCountInUTF8String(text);
}

// With an explicit length, NUL bytes inside the range are converted like other characters. Length
// 0 is valid and gives an array holding just the terminator. *outLength is written on success
// only.
unsigned short* kt_utf8_to_utf16(const char* text, int length, int* outLength) {
    if (!text || length < -1) {
        return nullptr;
    }
    std::string utf8 = length == -1 ? std::string(text) : std::string(text, static_cast<std::size_t>(length));
    std::u16string utf16;
    if (!StringUtils::UTF8ToUTF16(utf8, utf16)) {
        return nullptr;
    }
    auto* out = new (std::nothrow) unsigned short[utf16.size() + 1];
    if (!out) {
        return nullptr;
    }
    std::memcpy(out, utf16.data(), utf16.size() * sizeof(char16_t));
    out[utf16.size()] = 0;
    if (outLength) {
        *outLength = static_cast<int>(utf16.size());
    }
    return out;
}

char* kt_utf16_to_utf8(const unsigned short* text, int length, long*, long*) {
    if (!text) {
        return nullptr;
    }
    // Here a negative length of any value means "measure it", whereas kt_utf8_to_utf16 accepts -1
    // alone.
    std::size_t units = length < 0 ? static_cast<std::size_t>(kt_wcslen(text)) : static_cast<std::size_t>(length);
    std::u16string utf16(reinterpret_cast<const char16_t*>(text), units);
    std::string utf8;
    if (!StringUtils::UTF16ToUTF8(utf16, utf8)) {
        return nullptr;
    }
    auto* out = new (std::nothrow) char[utf8.size() + 1];
    if (!out) {
        return nullptr;
    }
    std::memcpy(out, utf8.data(), utf8.size());
    out[utf8.size()] = '\0';
    return out;
}

void kt_utf8_trim_ws(std::vector<unsigned short>* units) {
    if (!units) {
        return;
    }
    // Trims a copy, because the two vector types are unrelated, and then takes over just its size.
    // That is enough since trimming removes units from the end only: {0x41, 0x20, 0x0A} shrinks to
    // 1 unit.
    std::vector<char16_t> v(units->begin(), units->end());
    StringUtils::trimUTF16Vector(v);
    units->resize(v.size());
}

unsigned int kt_utf8_find_last_not_char(const std::vector<unsigned short>& units, unsigned short c) {
    std::vector<char16_t> copy(units.begin(), units.end());
    return StringUtils::getIndexOfLastNotChar16(copy, static_cast<char16_t>(c));
}

std::vector<unsigned short> kt_utf16_vec_from_utf16_str(const unsigned short* text) {
    if (!text) {
        return {};
    }
    return std::vector<unsigned short>(text, text + kt_wcslen(text));
}

bool isspace_unicode(unsigned short ch) { return StringUtils::isUnicodeSpace(ch); }

// A single 16-bit unit cannot reach the pictograph range, and a surrogate half answers false.
bool iscjk_unicode(unsigned short ch) { return StringUtils::isCJKUnicode(ch); }

} // namespace kite2d
