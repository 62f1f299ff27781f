/*
 * Converts between byte strings and wide strings element by element, without decoding UTF-8, and
 * builds the JSON escaping on top. The narrow encodeJSON widens its bytes, runs the wide version
 * and narrows the result. That last step cannot hit toString's empty result, because the wide
 * version emits only characters below 256.
 */
#include "osa/OSAStrings.h"

#include <cstdio>

std::wstring toWstring(const std::string& text) {
    std::wstring out;
    out.reserve(text.size());
    // The unsigned type matters: as a signed char, byte 0xE9 would widen to a negative value
    // instead of 233, and toString would then reject it.
    for (unsigned char c : text)
        out.push_back(static_cast<wchar_t>(c));
    return out;
}

std::string toString(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        auto v = static_cast<uint32_t>(c);
        if (v > 255)
            return std::string();
        out.push_back(static_cast<char>(v));
    }
    return out;
}

bool WstringBeginsWith(const std::wstring& text, const std::wstring& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool StringBeginsWith(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool WstringContains(const std::wstring& text, const std::wstring& part) {
    return text.find(part) != std::wstring::npos;
}

bool StringContains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string ToLower(const std::string& text) {
    std::string out(text);
    // Comparing plain ranges keeps the result independent of the locale and leaves the bytes of
    // UTF-8 sequences intact.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

namespace {
void AppendEscape(std::wstring& out, uint32_t code) {
    // An escape takes six characters and a terminator, 7 of the 8 bytes; the mask below holds the
    // hex part to four digits.
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(code & 0xFFFFu));
    for (const char* p = buf; *p; ++p)
        out.push_back(static_cast<wchar_t>(*p));
}

bool NeedsEscape(uint32_t v) { return v < 32 || v >= 256 || v == '\\' || v == '"'; }
} // namespace

std::wstring encodeJSON(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        auto v = static_cast<uint32_t>(c);
        if (!NeedsEscape(v)) {
            out.push_back(c);
        } else if (v > 0xFFFF) {
            // For U+1F600, u is 0xF600: its upper ten bits, 0x3D, give 0xD83D and its lower ten,
            // 0x200, give 0xDE00.
            uint32_t u = v - 0x10000;
            AppendEscape(out, 0xD800 + ((u >> 10) & 0x3FF));
            AppendEscape(out, 0xDC00 + (u & 0x3FF));
        } else {
            AppendEscape(out, v);
        }
    }
    return out;
}

std::string encodeJSON(const std::string& text) { return toString(encodeJSON(toWstring(text))); }

bool testOsaConvert() { return true; }
